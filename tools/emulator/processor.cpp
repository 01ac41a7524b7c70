/*
 * Emulates the processor's side of the link at the payload level. SetVersionText fixes identity
 * through a scratch Model, which yields the block lengths and the preset-memory size.
 * HandleCommand then dispatches on the first payload byte, changes blocks, presets, names, setup
 * values or preset memory, and queues replies in m_outbox in order for TakeReply. Bytes 0xFC to
 * 0xFF go to HandleFirmware, a state machine over FirmwareState; boot mode refuses the ordinary
 * commands.
 */
#include "tools/emulator/processor.h"

#include <algorithm>
#include <cstdio>

#include "link/all_presets.h"
#include "link/identify.h"
#include "model/blocks.h"
#include "model/defaults.h"
#include "tools/emulator/frame_log.h"

namespace kestra::emu {

namespace {

// xorshift: any fixed sequence will do, it only has to differ from defaults.
uint32_t NextPattern(uint32_t& state) {
    // Shifts of 13, 17 and 5; a state of 0 would stay 0 forever, which FillPattern guards against.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

Processor::Processor(std::string_view versionText) : m_scratch(std::make_unique<Model>()) {
    if (versionText.empty()) {
        // No version text means the default kind and firmware date. Identity comes first because
        // FactoryReset needs the block lengths and memory size it sets.
        SetDevice(kDeviceKinds[5], kDefaultFirmwareDate);
    } else {
        SetVersionText(versionText);
    }
    FactoryReset();
}

Processor::~Processor() = default;

int Processor::DeviceType() const { return m_scratch->deviceType; }
int Processor::DeviceVariant() const { return m_scratch->deviceVariant; }
int Processor::FirmwareDate() const { return m_scratch->firmwareDate; }

void Processor::SetVersionText(std::string_view text) {
    // Cut or padded to kVersionTextLength: "ABC" becomes ABC followed by 11 spaces. The 16-byte
    // array given to IdentifyDevice holds zeros after the text.
    m_version.assign(text.substr(0, kVersionTextLength));
    m_version.resize(kVersionTextLength, ' ');
    std::array<char, 16> version{};
    std::copy(m_version.begin(), m_version.end(), version.begin());
    IdentifyDevice(version, *m_scratch);
    m_eqUserLength = static_cast<std::size_t>(GetEqUserParaNum(*m_scratch));
    m_eqUser2Length = static_cast<std::size_t>(GetSavePara2End(*m_scratch));
    const std::size_t memory = AllPresetsBlockTotal(m_scratch->firmwareDate) * kPresetMemoryBlockBytes;
    // Memory is resized and refilled from the current seed only when its size changes, so
    // switching to a kind with the same size keeps the contents. With a nonzero seed, that refill
    // also rewrites the three blocks.
    if (m_presetMemory.size() != memory) {
        m_presetMemory.resize(memory);
        FillPattern(m_patternSeed);
    }
}

void Processor::SetDevice(const DeviceKind& kind, int firmwareDate, bool variantB) {
    SetVersionText(MakeVersionText(kind, firmwareDate, variantB));
}

// What a processor holds when it leaves the factory: the program's own
// start-up defaults, packed.
void Processor::FactoryReset() {
    Model& m = *m_scratch;
    ResetAllParameters(m);
    // Each channel is routed to its own bit: channel index 3 gets 0b1000.
    for (int c = 0; c < CHANNEL_COUNT; ++c) m.routing[c] = 1 << c;
    PackEqUser(m);
    PackEqUser2(m);
    PackEqUser3(m);
    std::copy_n(m.eqUser, kEqUserMax, m_eqUser.begin());
    std::copy_n(m.eqUser2, kEqUser2Max, m_eqUser2.begin());
    std::copy_n(m.eqUser3, kEqUser3Length, m_eqUser3.begin());
    m_presets = {};
    m_channelNames = {};
    saveMode = 0;
    inputSource = 1;
    presetSlot = 0;
    deviceOptions = 0;
    powerSettings = 0;
    signalDetect = 0;
    restoreBlocksStored = 0;
    m_patternSeed = 0;
    // Seed 0 refills only the preset memory, so the blocks packed above survive; the now-empty
    // names are then written into the memory.
    FillPattern(0);
}

void Processor::FillPattern(uint32_t seed) {
    m_patternSeed = seed;
    // The seed is mixed into a 32-bit start state with wrapping arithmetic. Zero is replaced by 1,
    // the one state xorshift cannot leave. Each byte takes the low 8 bits of the next state.
    uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    if (state == 0) state = 1;
    // Memory is filled before the blocks, so a given seed yields the same memory bytes whether or
    // not the blocks are filled as well.
    for (uint8_t& byte : m_presetMemory) byte = static_cast<uint8_t>(NextPattern(state));
    if (seed != 0) {
        for (uint8_t& byte : m_eqUser) byte = static_cast<uint8_t>(NextPattern(state));
        for (uint8_t& byte : m_eqUser2) byte = static_cast<uint8_t>(NextPattern(state));
        for (uint8_t& byte : m_eqUser3) byte = static_cast<uint8_t>(NextPattern(state));
    }
    SyncNamesToMemory();
}

// The first 7 × 20 bytes of the preset memory are the slot names, so a
// restore brings the names back and a name change shows in the next backup.
// The rest is opaque to the program and stays so here.
void Processor::SyncNamesToMemory() {
    for (int s = 0; s < kPresetSlots; ++s) {
        // Stops at the first slot that no longer fits: a 64-byte memory holds slots 0 to 2 (60
        // bytes), and slot 3, which needs 80, is skipped along with the rest.
        if (m_presetMemory.size() < (s + 1) * kNameBytes) return;
        std::copy(m_presets[s].name.begin(), m_presets[s].name.end(), m_presetMemory.begin() + s * kNameBytes);
    }
}

void Processor::SyncNamesFromMemory() {
    for (int s = 0; s < kPresetSlots; ++s) {
        if (m_presetMemory.size() < (s + 1) * kNameBytes) return;
        std::copy_n(m_presetMemory.begin() + s * kNameBytes, kNameBytes, m_presets[s].name.begin());
    }
}

void Processor::SetBootMode(bool on) {
    m_firmware.bootMode = on;
    // Leaving boot mode mid-transfer drops the result back to None; a finished result such as Ok
    // or BadChecksum is kept for Firmware().
    if (!on && m_firmware.result == FirmwareResult::Transferring) m_firmware.result = FirmwareResult::None;
}

void Processor::OnNewConnection(LinkKind link) {
    if (m_firmware.bootMode && link == LinkKind::Tcp) Reply({0xFE});
}

Bytes Processor::TakeReply() {
    if (m_outbox.empty()) return {};
    Bytes reply = std::move(m_outbox.front());
    m_outbox.pop_front();
    return reply;
}

void Processor::Reply(Bytes payload) { m_outbox.push_back(std::move(payload)); }

void Processor::Note(std::string_view what) {
    if (m_log) m_log(std::string("-- ") + std::string(what));
}

void Processor::SendChunks(uint8_t code, std::span<const uint8_t> block, std::size_t chunk) {
    // Rounds up. Each reply is the code, the chunk index, then the data: 70 bytes at chunk 32 give
    // 3 replies of 32, 32 and 6 data bytes, and an empty block gives none.
    const std::size_t count = (block.size() + chunk - 1) / chunk;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * chunk;
        const std::size_t n = std::min(chunk, block.size() - from);
        Bytes reply{code, static_cast<uint8_t>(i)};
        reply.insert(reply.end(), block.begin() + from, block.begin() + from + n);
        Reply(std::move(reply));
    }
}

bool Processor::WriteWindow(std::span<const uint8_t> payload, std::span<uint8_t> block) {
    if (payload.size() < 4) return false;
    // Payload layout is command, offset high, offset low, count, then count bytes. With 11 00 10
    // 02 AA BB, AA and BB land at offsets 16 and 17.
    const std::size_t offset = (payload[1] << 8) | payload[2];
    const std::size_t n = payload[3];
    // Rejected when count is 0 or above 58, when the payload length is not exactly count + 4, or
    // when the window runs past the device's share of the block.
    if (n == 0 || n > 58 || payload.size() != n + 4 || offset + n > block.size()) return false;
    std::copy_n(payload.begin() + 4, n, block.begin() + offset);
    return true;
}

void Processor::WriteBlockWindow(std::span<const uint8_t> payload, std::span<uint8_t> block,
                                 DescribeChanges describe) {
    // The copy is made only for the log: without one a write costs nothing more.
    Bytes before;
    if (m_log) before.assign(block.begin(), block.end());
    if (!WriteWindow(payload, block)) {
        Note("ignored: window outside the block or malformed");
        return;
    }
    if (m_log)
        for (const std::string& line : describe(before, block)) Note(line);
}

void Processor::HandleCommand(std::span<const uint8_t> payload, LinkKind link) {
    if (payload.empty()) return;
    const uint8_t code = payload[0];
    // In boot mode only codes above 0x21 get past this check; of the codes handled below, that
    // leaves just the firmware ones, 0xFC to 0xFF.
    if (m_firmware.bootMode && code <= 0x21) {
        Note("ignored: the boot loader takes update commands only");
        return;
    }
    auto need = [&](std::size_t length) {
        if (payload.size() >= length) return true;
        Note("ignored: payload too short");
        return false;
    };
    switch (code) {
        case 0x01: {
            if (!need(2) || payload[1] != 0x02) return;
            // The reply is 01 02, save mode, the 14 version characters, input source, preset slot,
            // device options, the 24-bit power settings low byte first, and signal detect: 24
            // bytes in all. A second byte other than 0x02 gets no answer.
            Bytes info{0x01, 0x02, static_cast<uint8_t>(saveMode)};
            info.insert(info.end(), m_version.begin(), m_version.end());
            info.push_back(static_cast<uint8_t>(inputSource));
            info.push_back(static_cast<uint8_t>(presetSlot));
            info.push_back(deviceOptions);
            info.push_back(static_cast<uint8_t>(powerSettings));
            info.push_back(static_cast<uint8_t>(powerSettings >> 8));
            info.push_back(static_cast<uint8_t>(powerSettings >> 16));
            info.push_back(signalDetect);
            Reply(std::move(info));
            return;
        }
        case 0x0D: {
            if (!need(2) || payload[1] >= kPresetSlots) return;
            Preset& preset = m_presets[payload[1]];
            // Stores the whole current blocks in the slot, makes that slot current and
            // acknowledges with 0x0A; a slot of 7 or more is dropped silently.
            preset.eqUser = m_eqUser;
            preset.eqUser2 = m_eqUser2;
            preset.eqUser3 = m_eqUser3;
            preset.stored = true;
            presetSlot = payload[1];
            Reply({0x0A});
            return;
        }
        case 0x0F: {
            if (!need(3)) return;
            const uint8_t slot = payload[2];
            if (slot != 0xFF && slot >= kPresetSlots) return;
            if (slot != 0xFF) {
                // Loading a preset makes it the current settings, so that the
                // routing block asked for next belongs to it as well.
                const Preset& preset = m_presets[slot];
                // An empty slot leaves the current blocks alone; only the slot number changes.
                if (preset.stored) {
                    m_eqUser = preset.eqUser;
                    m_eqUser2 = preset.eqUser2;
                    m_eqUser3 = preset.eqUser3;
                }
                presetSlot = slot;
            }
            const std::size_t chunks = (m_eqUserLength + 31) / 32;
            // The program's count in payload[1] is only logged on a mismatch: a 70-byte block
            // means 3 chunks, and 3 are sent whatever was asked.
            if (payload[1] != chunks) Note("chunk count differs from this processor's block; sending its own");
            SendChunks(0x04, EqUser(), 32);
            if (slot == 0xFF) {
                // Names travel unasked after a read-back of the current settings.
                for (int s = 0; s < kPresetSlots; ++s) {
                    Bytes name{0x0D, static_cast<uint8_t>(s)};
                    name.insert(name.end(), m_presets[s].name.begin(), m_presets[s].name.end());
                    Reply(std::move(name));
                }
                for (int c = 0; c < kChannels; ++c) {
                    Bytes name{0x0F, static_cast<uint8_t>(c)};
                    name.insert(name.end(), m_channelNames[c].begin(), m_channelNames[c].end());
                    Reply(std::move(name));
                }
            }
            return;
        }
        case 0x10:
            if (need(2)) inputSource = payload[1];
            return;
        case 0x11:
            WriteBlockWindow(payload, EqUser(), DescribeEqUserChanges);
            return;
        case 0x12:
            if (!need(2 + kNameBytes) || payload[1] >= kPresetSlots) return;
            std::copy_n(payload.begin() + 2, kNameBytes, m_presets[payload[1]].name.begin());
            SyncNamesToMemory();
            return;
        case 0x13:
            SendChunks(0x0E, EqUser2(), 56);
            return;
        case 0x14:
            SetBootMode(true);
            m_firmware.result = FirmwareResult::None;
            // Enters boot mode with a fresh result. Reply 254 goes out over TCP, and over HID only
            // when SetHidBootReply turned it on.
            if (link == LinkKind::Tcp || m_hidBootReply) Reply({0xFE});
            return;
        case 0x16:
            WriteBlockWindow(payload, EqUser2(), DescribeEqUser2Changes);
            return;
        case 0x17: {
            // The reset keeps the input source, and FactoryReset touches neither boot mode nor the
            // firmware state.
            const int source = inputSource;
            FactoryReset();
            inputSource = source;
            return;
        }
        case 0x18:
            for (int b = 0; b < PresetBlocks(); ++b) {
                // Backup sends one reply per 32-byte block: 0x11, the block number low byte first,
                // then the block.
                Bytes block{0x11, static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8)};
                auto from = m_presetMemory.begin() + b * kPresetMemoryBlockBytes;
                block.insert(block.end(), from, from + kPresetMemoryBlockBytes);
                Reply(std::move(block));
            }
            return;
        case 0x19:
            if (!need(2 + kNameBytes) || payload[1] >= kChannels) return;
            std::copy_n(payload.begin() + 2, kNameBytes, m_channelNames[payload[1]].begin());
            return;
        case 0x1A: {
            Bytes reply{0x13, 0x00};
            reply.insert(reply.end(), m_eqUser3.begin(), m_eqUser3.end());
            Reply(std::move(reply));
            return;
        }
        case 0x1B: {
            if (!need(3)) return;
            // The mask is little-endian: 0x0005 clears presets 1 and 3. Only bits 0 to 5 are
            // looked at, since the slots end at 6.
            const unsigned mask = payload[1] | (payload[2] << 8);
            // Bit n - 1 deletes preset n; slot 0 ("Default") cannot be deleted.
            for (int s = 1; s < kPresetSlots; ++s) {
                if (mask & (1u << (s - 1))) m_presets[s] = Preset{};
            }
            SyncNamesToMemory();
            Reply({0x10});
            return;
        }
        case 0x1C: {
            if (payload.size() != 3 + kPresetMemoryBlockBytes) {
                Note("ignored: restore block must carry 32 bytes");
                return;
            }
            // The block number comes low byte first; the 0x12 acknowledgement echoes both bytes as
            // received.
            const int block = payload[1] | (payload[2] << 8);
            if (block >= PresetBlocks()) {
                Note("ignored: restore block beyond the preset memory");
                return;
            }
            std::copy_n(payload.begin() + 3, kPresetMemoryBlockBytes,
                        m_presetMemory.begin() + block * kPresetMemoryBlockBytes);
            // A block that starts inside the 140-byte name region reloads the names: block 4 (from
            // byte 128) does, block 5 (from byte 160) does not.
            if (block * kPresetMemoryBlockBytes < kPresetSlots * kNameBytes) SyncNamesFromMemory();
            ++restoreBlocksStored;
            Reply({0x12, payload[1], payload[2]});
            return;
        }
        case 0x1D:
            if (need(2)) deviceOptions = payload[1];
            return;
        case 0x1E:
            WriteBlockWindow(payload, EqUser3(), DescribeEqUser3Changes);
            return;
        case 0x1F:
            if (need(4)) powerSettings = payload[1] | (payload[2] << 8) | (payload[3] << 16);
            return;
        case 0x20:
            if (need(2)) signalDetect = payload[1];
            return;
        case 0xFC:
        case 0xFD:
        case 0xFE:
        case 0xFF:
            HandleFirmware(payload, link);
            return;
        default:
            Note("ignored: unknown command");
            return;
    }
}

// The boot loader pulls the image: it asks for block 0 on 0xFC and for the
// next block after each one it took, until the program answers a request
// with the checksum instead; then it confirms with FF FF and restarts on 0xFF.
void Processor::HandleFirmware(std::span<const uint8_t> payload, LinkKind link) {
    FirmwareState& fw = m_firmware;
    if (!fw.bootMode) {
        Note("ignored: not in update mode");
        return;
    }
    auto request = [&](uint32_t block) {
        fw.nextBlock = block;
        Reply({0xFF, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)});
    };
    // The block size depends on the link the command came over; a block must match both that size
    // and the link the transfer started on.
    const std::size_t blockSize = link == LinkKind::Hid ? FW_BLOCK_HID : FW_BLOCK_TCP;
    switch (payload[0]) {
        case 0xFC:
            fw.data.clear();
            fw.link = link;
            fw.result = FirmwareResult::Transferring;
            request(0);
            return;
        case 0xFD: {
            if (fw.result != FirmwareResult::Transferring) return;
            if (payload.size() != 3 + blockSize || link != fw.link) {
                Note("ignored: firmware block of the wrong size for this link");
                // A block of the wrong size, or one from the other link, is not stored; the same
                // block is requested again.
                request(fw.nextBlock);
                return;
            }
            const uint32_t block = (payload[1] << 8) | payload[2];
            if (block != fw.nextBlock) {
                Note("firmware block out of order; asking again");
                request(fw.nextBlock);
                return;
            }
            fw.data.insert(fw.data.end(), payload.begin() + 3, payload.end());
            // Block 0xFFFE is the last that can be taken, since requesting 0xFFFF would mean the
            // end. The result becomes TooLarge, and no further block is accepted.
            if (block + 1 >= kFirmwareMaxBlocks) {
                fw.result = FirmwareResult::TooLarge;
                Note("firmware image larger than 0xFFFE blocks; update abandoned");
                return;
            }
            request(block + 1);
            return;
        }
        case 0xFE: {
            if (fw.result != FirmwareResult::Transferring || payload.size() < 2 || fw.data.empty()) return;
            fw.checksum = payload[1];
            // The last block is padded with 0xFF and nothing says how much:
            // the firmware is taken to end before that block's run of 0xFF
            // (with hundreds of padding bytes any checksum would fit some
            // padding length, so no guessing beyond that).
            std::size_t length = fw.data.size();
            // Data holds whole blocks, so lastBlock is where the last block starts. The trim stops
            // one byte into that block: its trailing FF bytes go, but never its first byte or
            // anything earlier. Data ending 12 34 FF FF within the last block loses two bytes.
            const std::size_t lastBlock = fw.data.size() - blockSize;
            while (length > lastBlock + 1 && fw.data[length - 1] == 0xFF) --length;
            fw.firmwareLength = length;
            const bool ok = Checksum8(std::span<const uint8_t>(fw.data).first(length)) == fw.checksum;
            if (!ok) {
                // BadChecksum is no longer Transferring, so further blocks and checksums are
                // ignored until a new 0xFC arrives.
                fw.result = FirmwareResult::BadChecksum;
                Note("firmware checksum wrong; staying in update mode");
                return;
            }
            fw.result = FirmwareResult::ChecksumSent;
            Reply({0xFF, 0xFF, 0xFF});
            return;
        }
        case 0xFF:
            if (fw.result != FirmwareResult::ChecksumSent) return;
            fw.result = FirmwareResult::Ok;
            ++fw.updatesCompleted;
            fw.bootMode = false;
            m_restartPending = true;
            // Queued replies are dropped because the connection they were meant for goes away with
            // the restart.
            DiscardReplies();
            Note("restarting with the new firmware");
            return;
    }
}

}  // namespace kestra::emu
