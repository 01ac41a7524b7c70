// The processor as the program sees it from the other end of the link: its
// three parameter blocks, seven preset slots, sixteen channel names, setup
// values, preset memory and firmware-update state, and its answers to every
// command. It knows payloads only; framing, pacing and faults belong to
// Session. Not thread-safe: one thread drives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/device_link.h"
#include "model/model.h"
#include "tools/emulator/device_kind.h"

namespace kestra::emu {

using Bytes = std::vector<uint8_t>;
using LogSink = std::function<void(std::string_view line)>;

using kestra::LinkKind;

constexpr int kPresetSlots = 7;
constexpr int kChannels = 16;
constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kEqUserMax = EQ_USER_MAX;
constexpr std::size_t kEqUser2Max = EQ_USER2_MAX;
constexpr std::size_t kEqUser3Length = EQ_USER3_LEN;
constexpr std::size_t kPresetMemoryBlockBytes = 32;
// A 16-bit block number, 0xFFFF meaning the end, allows this many blocks.
constexpr uint32_t kFirmwareMaxBlocks = 0xFFFF;

using Name = std::array<uint8_t, kNameBytes>;

struct Preset {
    Name name{};
    bool stored = false;
    std::array<uint8_t, kEqUserMax> eqUser{};
    std::array<uint8_t, kEqUser2Max> eqUser2{};
    std::array<uint8_t, kEqUser3Length> eqUser3{};
};

// Images are taken not to end in 0xFF: the padding of the last block cannot be
// told apart from firmware bytes of that value.
enum class FirmwareResult { None, Transferring, ChecksumSent, Ok, BadChecksum, TooLarge };

struct FirmwareState {
    bool bootMode = false;
    FirmwareResult result = FirmwareResult::None;
    LinkKind link = LinkKind::Tcp;  // the link the transfer runs on
    uint32_t nextBlock = 0;         // the block last requested
    Bytes data;                     // every data byte received, padding included
    uint8_t checksum = 0;           // as received with 0xFE
    std::size_t firmwareLength = 0; // data without the last block's 0xFF padding
    int updatesCompleted = 0;
};

class Processor {
public:
    explicit Processor(std::string_view versionText = {});
    ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    // Identity: sets kind and firmware date, and with them the block lengths
    // and the preset-memory size. The text is cut or blank-padded to 14.
    void SetVersionText(std::string_view text);
    void SetDevice(const DeviceKind& kind, int firmwareDate, bool variantB = false);
    const std::string& VersionText() const { return m_version; }
    // What the program derives from the version text.
    int DeviceType() const;
    int DeviceVariant() const;
    int FirmwareDate() const;
    std::size_t EqUserLength() const { return m_eqUserLength; }
    std::size_t EqUser2Length() const { return m_eqUser2Length; }
    int PresetBlocks() const { return static_cast<int>(m_presetMemory.size() / kPresetMemoryBlockBytes); }

    // Factory state: blocks from the emulator's defaults, presets empty,
    // names empty, setup values cleared, preset memory from its pattern.
    void FactoryReset();
    // Fills the current blocks and the preset memory from a seed, so that
    // read-back tests compare against bytes no default could produce.
    void FillPattern(uint32_t seed);

    // Every command from the program, one payload (command byte first).
    void HandleCommand(std::span<const uint8_t> payload, LinkKind link);

    // Replies wait here in order; the transport drains them at its pace.
    bool HasReply() const { return !m_outbox.empty(); }
    std::size_t PendingReplies() const { return m_outbox.size(); }
    Bytes TakeReply();
    void DiscardReplies() { m_outbox.clear(); }

    void SetLog(LogSink sink) { m_log = std::move(sink); }
    // Whether 0x14 over USB is also answered with reply 254 (a processor
    // that announces itself on the report pipe besides re-enumerating).
    void SetHidBootReply(bool on) { m_hidBootReply = on; }

    // State, for tests and the run command.
    std::span<uint8_t> EqUser() { return {m_eqUser.data(), m_eqUserLength}; }
    std::span<uint8_t> EqUser2() { return {m_eqUser2.data(), m_eqUser2Length}; }
    std::span<uint8_t> EqUser3() { return {m_eqUser3.data(), kEqUser3Length}; }
    std::array<Preset, kPresetSlots>& Presets() { return m_presets; }
    std::array<Name, kChannels>& ChannelNames() { return m_channelNames; }
    std::vector<uint8_t>& PresetMemory() { return m_presetMemory; }
    const FirmwareState& Firmware() const { return m_firmware; }
    void SetBootMode(bool on);
    // Reply 254: the boot loader runs and waits for 0xFC.
    void AnnounceBootMode() { Reply({0xFE}); }
    // After a completed update the processor restarts into its new firmware:
    // true once per restart, and the connection it came over is gone (USB:
    // it comes back with the normal product id).
    bool TakeRestart() { return std::exchange(m_restartPending, false); }

    int saveMode = 0;
    int inputSource = 1;
    int presetSlot = 0;
    uint8_t deviceOptions = 0;
    uint32_t powerSettings = 0;  // 24 bits
    uint8_t signalDetect = 0;
    int restoreBlocksStored = 0;  // 0x1C blocks accepted since the last backup or reset

private:
    void Reply(Bytes payload);
    // A window write into block, and in the log the values it changed.
    using DescribeChanges = std::vector<std::string> (*)(std::span<const uint8_t>, std::span<const uint8_t>);
    void WriteBlockWindow(std::span<const uint8_t> payload, std::span<uint8_t> block, DescribeChanges describe);
    void Note(std::string_view what);
    void SendChunks(uint8_t code, std::span<const uint8_t> block, std::size_t chunk);
    bool WriteWindow(std::span<const uint8_t> payload, std::span<uint8_t> block);
    void SyncNamesToMemory();
    void SyncNamesFromMemory();
    void HandleFirmware(std::span<const uint8_t> payload, LinkKind link);

    std::string m_version;
    // Identity and block lengths come from the program's own rules, applied
    // to a scratch model, which also packs the factory blocks.
    std::unique_ptr<Model> m_scratch;
    std::size_t m_eqUserLength = kEqUserMax;
    std::size_t m_eqUser2Length = kEqUser2Max;
    std::array<uint8_t, kEqUserMax> m_eqUser{};
    std::array<uint8_t, kEqUser2Max> m_eqUser2{};
    std::array<uint8_t, kEqUser3Length> m_eqUser3{};
    std::array<Preset, kPresetSlots> m_presets{};
    std::array<Name, kChannels> m_channelNames{};
    std::vector<uint8_t> m_presetMemory;
    uint32_t m_patternSeed = 0;
    FirmwareState m_firmware;
    std::deque<Bytes> m_outbox;
    LogSink m_log;
    bool m_hidBootReply = false;
    bool m_restartPending = false;
};

}  // namespace kestra::emu
