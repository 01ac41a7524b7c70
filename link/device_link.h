// The device link's state and its protocol core: the four rings, the flags and
// counters shared with the window side, the names and identity the processor
// reports, the firmware image and the whole-device backup. It frames and
// queues every command (QueuePacket and the builders) and dispatches every
// reply. The transports (USB read/write threads, TCP socket threads) only move
// bytes between the rings and the device; the timers of the window side call
// the builders. No hidden globals: the program owns one DeviceLink, tests make
// their own.
//
// Threads. Commands may be queued from any thread (the send rings serialise
// their producers). One thread per receive ring dispatches. Flags and counters
// are atomics. The model is shared with the user-interface thread: the
// dispatcher stores device information and block chunks into it only while it
// holds ModelMutex(), and the synchronisation pass (pack, compare, window
// writes) must hold the same mutex while it reads or writes the block copies.
// The mutex is recursive, so a holder may call the builders. Events are never
// raised while the link holds it.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/file_bytes.h"
#include "link/frame.h"
#include "link/identify.h"
#include "link/link_events.h"
#include "link/packet_ring.h"
#include "model/model.h"

namespace kestra {

enum class LinkKind : uint8_t { Hid, Tcp };

using HidRing = PacketRing<HID_REPORT_SIZE>;
using SerialTxRing = PacketRing<SERIAL_FRAME_MAX>;
// The serial receive ring keeps payloads only: the parser checked length and sum.
using SerialRxRing = PacketRing<SERIAL_DEVICE_MAX_PAYLOAD>;

constexpr size_t NAME_BYTES = 20;
constexpr size_t WINDOW_MAX = 58;  // data bytes of one window-write command

using NameBytes = std::array<uint8_t, NAME_BYTES>;

// How the transfer behind the progress dialog ended: the count at 1000
// closes the dialog whatever happened, and its opener reads this to tell a
// finished transfer from one that the link or the processor left.
enum class ProgressEnd : uint8_t { Running, Done, LinkLost, Stalled };

// Busy: an update runs and holds the image. TooLarge: more blocks than a
// 16-bit block number can name on the link in use.
enum class FirmwareImport { Ok, TooShort, ChecksumMismatch, Busy, TooLarge };

// Block numbers travel in 16 bits and 0xFFFF ends the update, so an image
// holds at most 65535 blocks of its link.
constexpr uint64_t FW_MAX_BLOCKS = 0xFFFF;
constexpr uint64_t FirmwareBytesLimit(size_t blockSize) { return FW_MAX_BLOCKS * blockSize; }

// Reply codes of the processor.
enum ReplyCode : uint8_t {
    REPLY_DEVICE_INFO = 1,
    REPLY_EQUSER_CHUNK = 4,
    REPLY_PRESET_SAVED = 10,
    REPLY_PRESET_NAME = 13,
    REPLY_EQUSER2_CHUNK = 14,
    REPLY_CHANNEL_NAME = 15,
    REPLY_PRESETS_DELETED = 16,
    REPLY_BACKUP_BLOCK = 17,
    REPLY_RESTORE_ACK = 18,
    REPLY_EQUSER3 = 19,
    REPLY_BOOT_MODE = 254,
    REPLY_FIRMWARE_REQUEST = 255,
};

// The shortest payload (code byte included) that holds every field the
// dispatcher reads of each reply; a shorter one is dropped before a byte is
// copied. Whatever follows the fields is padding and is ignored: a processor
// that pads its replies must not lose a preset name or stall a restore.
// Chunks of EqUser and EqUser2 must also hold their chunk's bytes. A firmware
// request may carry anything once the last block is out (it then only asks
// for the checksum); a block request needs its two number bytes.
struct ReplyLength { uint8_t code; uint8_t min; };
inline constexpr ReplyLength REPLY_LENGTHS[] = {
    {REPLY_DEVICE_INFO, 20},     {REPLY_EQUSER_CHUNK, 2}, {REPLY_PRESET_SAVED, 1},    {REPLY_PRESET_NAME, 22},
    {REPLY_EQUSER2_CHUNK, 2},    {REPLY_CHANNEL_NAME, 22}, {REPLY_PRESETS_DELETED, 1}, {REPLY_BACKUP_BLOCK, 35},
    {REPLY_RESTORE_ACK, 3},      {REPLY_EQUSER3, 38},     {REPLY_BOOT_MODE, 1},       {REPLY_FIRMWARE_REQUEST, 1},
};

class DeviceLink {
public:
    explicit DeviceLink(Model& model, LinkEvents* events = nullptr) : m_model(model), m_events(events) {}
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    void SetEvents(LinkEvents* events) { m_events = events; }
    // Tells the window side (OnMessage); the transports report through it too.
    void Notify(LinkMessage msg);
    Model& model() { return m_model; }
    std::recursive_mutex& ModelMutex() { return m_modelMutex; }

    // ---- Rings: transports move their bytes -----------------------------
    HidRing hidTx;         // QueueHidReport -> USB write pump
    HidRing hidRx;         // USB read thread -> dispatcher
    SerialTxRing serialTx; // QueuePacket -> TCP send thread (whole frames)
    SerialRxRing serialRx; // TCP receive thread (via ReceiveTcpBytes) -> dispatcher

    // ---- Flags and counters ---------------------------------------------
    std::atomic<int> hidConnected{0};
    // The number of the latest connection: each link takes the next one
    // (PublishConnection) before its connection counts as up. Whoever looks
    // at the link from time to time compares it with the number it saw last:
    // a connection that closed and came back between two looks still shows
    // as a new number, where "link up" would look unchanged.
    std::atomic<uint64_t> connection{0};
    uint64_t PublishConnection() { return connection.fetch_add(1) + 1; }
    std::atomic<uint8_t> deviceInfoReceived{0};
    std::atomic<uint8_t> presetNamesReceived{0};
    std::atomic<uint8_t> presetDeleteAck{0};
    std::atomic<uint8_t> fwUpdateMode{0};
    std::atomic<uint8_t> fwLastBlockSent{0};
    std::atomic<uint8_t> fwChecksum{0};
    // Every firmware request the processor sent: the window tells a stalled
    // update by a count that no longer moves.
    std::atomic<uint32_t> fwRequests{0};
    // Updates the processor confirmed as finished: the read-back watches for
    // a processor that stays on its connection afterwards.
    std::atomic<uint32_t> fwUpdatesDone{0};
    std::atomic<uint8_t> saveConfirmPending{0};
    std::atomic<int> saveSlot{0};  // the slot of the pending store command
    std::atomic<uint8_t> tcpFwFramePending{0};
    // Watchdog ticks (100 ms) since the last request or chunk of each block
    // of the read-back chain; every chunk that is taken resets its block's.
    std::atomic<int> readbackTick{0};  // EqUser
    std::atomic<int> eqUser2Tick{0};
    std::atomic<int> eqUser3Tick{0};
    std::atomic<int>& BlockTick(ParamBlock block);
    std::atomic<int> saveMode{0};
    std::atomic<int> presetSlot{0};
    std::atomic<int> allPresetsReadBlock{0};
    std::atomic<int> allPresetsWriteBlock{0};
    std::atomic<uint64_t> progress{0};  // per mille
    // Set before the count reaches 1000, so whoever sees 1000 reads why.
    std::atomic<ProgressEnd> progressEnd{ProgressEnd::Running};
    // An update mode that ended with the loss of its link, not with the
    // processor's confirmation; cleared when an update begins or an image is
    // imported.
    std::atomic<uint8_t> fwInterrupted{0};

    // A transfer starts on connection `on`: the count at 0. One ends: the
    // reason, then 1000. A firmware block moves the count only while its
    // transfer runs, so a late one never reopens an ended dialog.
    void StartProgress(uint64_t on);
    void EndProgress(ProgressEnd why);
    void AdvanceProgress(uint64_t perMille);
    // Connection `lost` went away (TCP closed, USB device removed). The
    // transfer behind the progress dialog ends as lost if it runs on that
    // connection, and an update on it leaves its update mode, keeping its
    // image: nothing would otherwise clear the mode, every command up to 0x21
    // would be dropped for good and the processor, back in either mode,
    // would never be heard. Whatever began on a later connection is left
    // alone, so a second report of the same loss ends nothing new.
    void LinkLost(uint64_t lost);

    // ---- Queueing ---------------------------------------------------------
    // Frames the payload for the link in use (a HidReport while the USB device
    // is open, else a SerialFrame, also while TCP is down) and queues it.
    // During a firmware update commands up to 0x21 are dropped. False when
    // nothing was queued; an oversized payload or a full ring is also reported
    // through OnMessage.
    bool QueuePacket(std::span<const uint8_t> payload);
    bool QueueHidReport(std::span<const uint8_t> payload);

    // ---- Host commands (true: queued) -------------------------------------
    bool SendInfoQuery();                       // 01 02
    bool RequestEqUser(uint8_t fromPreset);     // 0F count slot; 1: slot presetSlot, else FF
    // 0F count slot: preset `slot`'s EqUser. Information replies rewrite
    // presetSlot at any moment, so a preset load names its slot itself.
    bool RequestPresetEqUser(int slot);
    bool RequestEqUser2();                      // 13
    bool RequestEqUser3();                      // 1A
    bool SendEqUserWindow(unsigned offset, unsigned length);   // 11 hi lo n data
    bool SendEqUser2Window(unsigned offset, unsigned length);  // 16 hi lo n data
    bool SendEqUser3Window(unsigned offset, unsigned length);  // 1E hi lo n data
    bool SendPresetName(int slot);              // 12 slot name[20]
    bool SendChannelName(int channel);          // 19 channel name[20]
    bool SendInputSource();                     // 10 inputSource
    bool SendInputSource(uint8_t source);       // 10 source, as chosen, whatever the model holds by now
    bool SendSetupFlags();                      // 1D deviceOptions
    bool SendPowerSetting(int32_t value);       // 1F b0 b1 b2
    bool SendDetectSetting(int value);          // 20 value
    bool SendCommandByte(uint8_t code);         // 14, 17, FC, FF
    bool SendBackupRequest(uint8_t arg = 0);    // 18 arg; starts collecting a backup
    bool SendDeletePresets(uint16_t mask);      // 1B lo hi
    // The store command goes out at the end of the next writer pass, for the
    // slot chosen now: every information reply overwrites presetSlot with the
    // processor's current slot meanwhile, so the store must not read it then.
    void ScheduleSavePreset(int slot);
    bool SendPendingSavePreset();               // 0D slot, once per schedule
    // The save operation as the window runs it after its dialog: the slot
    // becomes the current one, its name field takes the name, the name goes
    // out at once and the store command is scheduled for that slot.
    bool SavePreset(int slot, const NameBytes& name);
    bool SendFirmwareChecksum();                // FE checksum
    bool SendFirmwareBlockHid(uint8_t hi, uint8_t lo);  // FD hi lo 56 bytes
    bool SendFirmwareBlockTcp(uint8_t hi, uint8_t lo);  // the 518-byte frame
    // Restore: block n of the held restore file as 1C lo hi 32 values. A
    // file that holds no such block ends the restore.
    bool SendAllPresetsBlock(unsigned n);

    // A block's chunks are taken from its request until the block is whole;
    // chunks that come later (the answer to a retry that the first answer
    // overtook) are ignored until the block is asked for again, so they can
    // never decode old values over edits made meanwhile.
    bool Awaiting(ParamBlock block) const;

    // ---- Receiving and dispatch -------------------------------------------
    // USB read thread: one report as the device delivered it (65 bytes).
    bool ReceiveHidReport(std::span<const uint8_t> report);
    // TCP receive thread: bytes of the stream; complete frames with a good sum
    // enter the receive ring. False when a frame was lost to a full ring.
    bool ReceiveTcpBytes(std::span<const uint8_t> bytes);
    // A new connection of that link starts clean: whatever waits in its send
    // and receive rings belongs to the previous connection (a window write
    // queued while the link was down would otherwise reach the processor
    // first, over what another link wrote meanwhile), and the TCP parser
    // drops a frame cut by the loss. The transport calls it before it
    // publishes the connection, while none of the rings' consumers is inside
    // a slot and its receive side feeds nothing.
    void StartConnection(LinkKind link);
    // Dispatcher threads: handle the oldest waiting report or frame; false
    // when the ring was empty.
    bool DispatchNextHid();
    bool DispatchNextSerial();
    // One reply payload (code first) from the given link.
    void DispatchPayload(std::span<const uint8_t> payload, LinkKind link);

    // ---- Names and identity (copies; the dispatcher writes them) ----------
    std::array<char, 16> DeviceVersion() const;
    NameBytes PresetName(int slot) const;
    void SetPresetName(int slot, const NameBytes& name);
    // The name as the processor holds it: bytes of the system ANSI code page
    // up to the first NUL, not UTF-8.
    std::string ChannelNameAnsi(int channel) const;
    void SetChannelNameAnsi(int channel, const NameBytes& name);
    // The name shown on the channel button: the stored one, or "CH1".."CH16".
    // Like ChannelNameAnsi it is in the ANSI code page; the window side
    // converts it from there (CP_ACP), never as UTF-8.
    std::string ChannelName(int channel) const;

    // ---- Firmware image --------------------------------------------------
    // Takes the whole image file. Refuses (and drops any image held) one of
    // fewer than 2 bytes or whose last byte is not the sum of the others.
    // While an update runs, or for an image too large for the link in use,
    // it refuses and keeps the image held. The caller then sends 0x14 itself.
    FirmwareImport LoadFirmwareImage(std::vector<uint8_t> image, std::string path);
    // Whether a file of this many bytes may be imported now (Busy, TooLarge
    // or Ok), so that a file that cannot be taken is never read whole.
    FirmwareImport CheckFirmwareImageSize(uint64_t fileBytes) const;
    // The block size of the link the next update would use.
    size_t FirmwareBlockSize() const;
    bool HasFirmwareImage() const;
    std::string FirmwareImagePath() const;  // UTF-8
    void ReleaseFirmwareImage();
    // Enters the update mode and sends FC, with the progress at 0; without an
    // image it changes nothing and returns false, so the link is never left
    // dropping commands for an update that cannot run.
    bool BeginFirmwareUpdate();
    // The connection the latest update began on.
    uint64_t FirmwareConnection() const;
    // TCP send thread: copy of the pending firmware frame and its generation;
    // after the send attempt TcpFirmwareFrameSent clears the pending flag
    // unless a newer frame replaced it meanwhile.
    bool PeekTcpFirmwareFrame(TcpFirmwareFrame& out, uint32_t& generation) const;
    void TcpFirmwareFrameSent(uint32_t generation);

    // ---- Whole-device backup and restore ----------------------------------
    // A restore sends the bytes that were checked: the caller reads and
    // checks the file once and hands its bytes over; they are held until the
    // restore ends, whatever happens to the file on disk meanwhile. False
    // (and nothing held) for an empty path.
    bool HoldAllPresetsFile(std::string path, std::vector<uint8_t> bytes);
    // UTF-8 path of the held restore file; empty once the restore is over.
    std::string AllPresetsLoadPath() const;
    // The one way a restore ends (and a backup being collected is dropped):
    // the held bytes are let go under the lock the chain queues its blocks
    // under, so no block goes out once this has returned.
    void AbandonAllPresets();
    // The completed backup text; null while blocks are missing or after the
    // backup failed (OnMessage(BackupIncomplete) told why). Taking it ends the
    // backup.
    std::optional<std::string> TakeAllPresetsText();

private:
    template <size_t BlockSize>
    bool SendFirmwareBlock(uint8_t hi, uint8_t lo, LinkKind link);
    bool SendWindow(uint8_t code, const uint8_t* block, size_t blockSize, unsigned offset, unsigned length);

    void OnDeviceInfoReply(std::span<const uint8_t> p);
    void OnChunkReply(std::span<const uint8_t> p, ParamBlock block);
    void OnEqUser3Reply(std::span<const uint8_t> p);
    void OnBackupBlock(std::span<const uint8_t> p);
    void OnRestoreAck(std::span<const uint8_t> p);
    void OnFirmwareRequest(std::span<const uint8_t> p, LinkKind link);
    void OnBootModeReply(LinkKind link);

    Model& m_model;
    LinkEvents* m_events;
    mutable std::recursive_mutex m_modelMutex;

    // Chunks of the block being read back, by chunk index (guarded by the
    // model mutex): a block counts as received only when every chunk is in.
    std::bitset<128> m_eqUserChunks;
    std::bitset<16> m_eqUser2Chunks;
    std::array<bool, 3> m_awaiting{};  // by ParamBlock

    mutable std::mutex m_namesMutex;
    std::array<char, 16> m_deviceVersion{};
    std::array<NameBytes, PRESET_SLOTS> m_presetNames{};
    std::array<std::array<uint8_t, NAME_BYTES + 1>, CHANNEL_COUNT> m_channelNamesAnsi{};

    std::mutex m_progressMutex;
    uint64_t m_progressConnection = 0;  // the connection of the transfer behind the dialog

    mutable std::mutex m_fwMutex;
    uint64_t m_fwConnection = 0;  // the connection the update runs on
    std::vector<uint8_t> m_fwImage;
    std::string m_fwImagePath;
    TcpFirmwareFrame m_tcpFwFrame{};
    uint32_t m_tcpFwGeneration = 0;

    mutable std::mutex m_presetsMutex;
    struct RestoreFile {
        std::string path;
        std::vector<uint8_t> bytes;
        // The block sent and not yet acknowledged; only its acknowledgement
        // moves the chain on, so an answer for an earlier restore's block
        // never starts a second chain.
        int inFlight = -1;
        uint64_t generation = 0;  // a new one for every file held
        // The connection the restore began on. An acknowledgement still
        // dispatched after that connection closed must not carry the chain
        // over to the next one before the manager hears of the loss.
        uint64_t connection = 0;
    } m_restore;
    uint64_t m_restoreGenerations = 0;
    bool SendRestoreBlock(unsigned n, std::optional<uint64_t> generation);
    struct Backup {
        bool active = false;
        bool failed = false;
        int total = 0;
        std::vector<uint8_t> memory;
        std::vector<bool> received;
    } m_backup;

    SerialParser m_tcpParser;  // TCP receive thread only
};

}  // namespace kestra
