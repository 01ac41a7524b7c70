// Receiving and the reply dispatcher: every payload the processor sends is
// checked for the fields it must hold and then stored or answered.
#include <algorithm>

#include "link/all_presets.h"
#include "link/device_link.h"
#include "model/blocks.h"
#include "model/defaults.h"

namespace kestra {

namespace {

// A linear search over REPLY_LENGTHS. A code missing from the table gives null, and
// DispatchPayload then drops the payload, so a reply is handled only if the table names it.
const ReplyLength* FindReplyLength(uint8_t code) {
    for (const auto& r : REPLY_LENGTHS)
        if (r.code == code) return &r;
    return nullptr;
}

}  // namespace

// A report of any other size is refused before it reaches the ring. Otherwise the result is
// whether hidRx had room for it.
bool DeviceLink::ReceiveHidReport(std::span<const uint8_t> report) {
    if (report.size() != HID_REPORT_SIZE) return false;
    return hidRx.Push(report);
}

bool DeviceLink::ReceiveTcpBytes(std::span<const uint8_t> bytes) {
    bool kept = true;
    for (uint8_t b : bytes)
        if (m_tcpParser.Feed(b)) kept = serialRx.Push(m_tcpParser.Payload()) && kept;
    return kept;
}

// Only the rings of the link that is starting are cleared. A TCP start also resets the parser, so
// the head of a frame cut off by the loss is never completed with bytes of the new connection.
void DeviceLink::StartConnection(LinkKind link) {
    if (link == LinkKind::Hid) {
        hidTx.Clear();
        hidRx.Clear();
        return;
    }
    serialTx.Clear();
    serialRx.Clear();
    m_tcpParser.Reset();
}

bool DeviceLink::DispatchNextHid() {
    // The slot is read in place and popped only after dispatch returns, so the payload span stays
    // valid while the handlers copy from it. A report whose payload comes out empty is popped
    // without being dispatched.
    const auto* slot = hidRx.Front();
    if (!slot) return false;
    const auto payload = HidReportPayload(std::span<const uint8_t, HID_REPORT_SIZE>(slot->bytes));
    if (!payload.empty()) DispatchPayload(payload, LinkKind::Hid);
    hidRx.Pop();
    return true;
}

bool DeviceLink::DispatchNextSerial() {
    const auto* slot = serialRx.Front();
    if (!slot) return false;
    DispatchPayload(slot->View(), LinkKind::Tcp);
    serialRx.Pop();
    return true;
}

void DeviceLink::DispatchPayload(std::span<const uint8_t> p, LinkKind link) {
    if (p.empty()) return;
    const ReplyLength* shape = FindReplyLength(p[0]);
    // After this check, every handler may index the fields of its reply without testing the size.
    // For example, a preset name needs 22 bytes: the code, the slot and 20 name bytes.
    if (!shape || p.size() < shape->min) return;

    switch (p[0]) {
    case REPLY_DEVICE_INFO: OnDeviceInfoReply(p); break;
    case REPLY_EQUSER_CHUNK: OnChunkReply(p, ParamBlock::EqUser); break;
    case REPLY_EQUSER2_CHUNK: OnChunkReply(p, ParamBlock::EqUser2); break;
    case REPLY_EQUSER3: OnEqUser3Reply(p); break;
    case REPLY_PRESET_SAVED:
        if (m_events) m_events->OnPresetSaved();
        break;
    case REPLY_PRESET_NAME:
        if (p[1] < PRESET_SLOTS) {
            NameBytes name;
            std::copy_n(p.begin() + 2, NAME_BYTES, name.begin());
            SetPresetName(p[1], name);
            // The flag is set when the last slot's name arrives, whichever names came before it.
            if (p[1] == PRESET_SLOTS - 1) presetNamesReceived = 1;
        }
        break;
    case REPLY_CHANNEL_NAME:
        if (p[1] < CHANNEL_COUNT) {
            NameBytes name;
            std::copy_n(p.begin() + 2, NAME_BYTES, name.begin());
            SetChannelNameAnsi(p[1], name);
            if (m_events) m_events->OnChannelNameChanged(p[1]);
        }
        break;
    case REPLY_PRESETS_DELETED: presetDeleteAck = 1; break;
    case REPLY_BACKUP_BLOCK: OnBackupBlock(p); break;
    case REPLY_RESTORE_ACK: OnRestoreAck(p); break;
    case REPLY_BOOT_MODE: OnBootModeReply(link); break;
    case REPLY_FIRMWARE_REQUEST: OnFirmwareRequest(p, link); break;
    default: break;
    }
}

// `first` is read before anything is stored, and the flag is set only at the end. Identification
// and the clearing of group settings therefore run only while no information reply has completed.
// A reader that sees the flag set finds the version stored, and the event is raised outside the
// model lock.
void DeviceLink::OnDeviceInfoReply(std::span<const uint8_t> p) {
    const auto info = ParseDeviceInfo(p);
    if (!info) return;
    const bool first = deviceInfoReceived.load() == 0;
    saveMode = info->saveMode;
    presetSlot = info->presetSlot;
    {
        std::lock_guard lock(m_modelMutex);
        m_model.inputSource = info->inputSource;
        m_model.deviceOptions = info->deviceOptions;
        m_model.powerSettings = info->powerSettings;
        m_model.signalDetect = info->signalDetect;
        if (first) {
            IdentifyDevice(info->version, m_model);
            ClearGroupSettings(m_model);
        }
    }
    {
        std::lock_guard lock(m_namesMutex);
        m_deviceVersion = info->version;
    }
    if (first && m_events) m_events->OnDeviceInfo();
    deviceInfoReceived = 1;
}

void DeviceLink::OnChunkReply(std::span<const uint8_t> p, ParamBlock block) {
    const bool eqUser = block == ParamBlock::EqUser;
    // Worked example: an EqUser length of 300 gives (300+31)/32 = 10 chunks. Chunk 9 holds 300 −
    // 288 = 12 bytes, so its payload must be at least 14 bytes long.
    const size_t chunkSize = eqUser ? 32 : 56;
    const size_t i = p[1];
    bool complete = false;
    uint64_t done = 0;
    {
        std::lock_guard lock(m_modelMutex);
        // A chunk that arrives while its block is not awaited changes nothing: no bytes, no tick,
        // no progress.
        if (!m_awaiting[static_cast<size_t>(block)]) return;
        const size_t length = static_cast<size_t>(eqUser ? GetEqUserParaNum(m_model) : GetSavePara2End(m_model));
        const size_t chunks = (length + chunkSize - 1) / chunkSize;
        if (i < chunks) {
            const size_t bytes = std::min(chunkSize, length - i * chunkSize);
            if (p.size() < 2 + bytes) return;  // short chunk: nothing of it is stored
            uint8_t* work = eqUser ? m_model.eqUser : m_model.eqUser2;
            uint8_t* sent = eqUser ? m_model.eqUserSent : m_model.eqUser2Sent;
            // The working copy and the sent copy take the same bytes, so the two start out equal.
            std::copy_n(p.begin() + 2, bytes, work + i * chunkSize);
            std::copy_n(p.begin() + 2, bytes, sent + i * chunkSize);
            if (eqUser) m_eqUserChunks.set(i); else m_eqUser2Chunks.set(i);
        }
        // A block is complete when every chunk is in, whatever order they came
        // in; one that lost a chunk waits for the read-back's retry.
        const size_t have = eqUser ? m_eqUserChunks.count() : m_eqUser2Chunks.count();
        // `i < chunks` keeps an index past the block from completing it. Clearing the bits and the
        // awaiting flag makes later chunks of the same answer count for nothing.
        complete = i < chunks && have == chunks;
        if (complete) {
            if (eqUser) m_eqUserChunks.reset(); else m_eqUser2Chunks.reset();
            m_awaiting[static_cast<size_t>(block)] = false;
        }
        // Progress per mille is taken from the chunks held. For example, 4 of 10 chunks gives 400.
        // Only EqUser moves the count.
        done = chunks ? have * 1000 / chunks : 0;
    }
    BlockTick(block) = 0;
    if (complete && m_events) m_events->OnBlockComplete(block);
    // EndProgress runs before OnProgressDone, so the reason is stored before the window reacts to
    // the end.
    if (eqUser && complete) EndProgress(ProgressEnd::Done);
    else if (eqUser) progress = done;
    if (eqUser && complete && m_events) m_events->OnProgressDone();
}

void DeviceLink::OnEqUser3Reply(std::span<const uint8_t> p) {
    // EqUser3 comes whole in one reply, and only one with index byte 0 is taken. Like the chunked
    // blocks, it is stored only while awaited, into both copies.
    if (p[1] != 0) return;
    {
        std::lock_guard lock(m_modelMutex);
        if (!m_awaiting[static_cast<size_t>(ParamBlock::EqUser3)]) return;
        m_awaiting[static_cast<size_t>(ParamBlock::EqUser3)] = false;
        std::copy_n(p.begin() + 2, EQ_USER3_LEN, m_model.eqUser3);
        std::copy_n(p.begin() + 2, EQ_USER3_LEN, m_model.eqUser3Sent);
    }
    eqUser3Tick = 0;
    if (m_events) m_events->OnBlockComplete(ParamBlock::EqUser3);
}

void DeviceLink::OnBackupBlock(std::span<const uint8_t> p) {
    // The block number is little-endian: bytes 05 01 give 261.
    const int index = p[1] | (p[2] << 8);
    int firmwareDate;
    {
        std::lock_guard lock(m_modelMutex);
        // The firmware date is copied under the model mutex before the presets mutex is taken, so
        // the two locks are never held together.
        firmwareDate = m_model.firmwareDate;
    }
    bool failedNow = false;
    {
        std::lock_guard lock(m_presetsMutex);
        Backup& b = m_backup;
        if (index == 0) {
            // Block 0 starts the collection afresh, also without our request.
            b = Backup{};
            b.active = true;
            b.total = AllPresetsBlockTotal(firmwareDate);
            b.memory.assign(static_cast<size_t>(b.total) * ALL_PRESETS_BLOCK_BYTES, 0);
            b.received.assign(static_cast<size_t>(b.total), false);
        }
        if (!b.active) return;
        // An index past the total fails the backup. `failedNow` is true only on the first failure,
        // so BackupIncomplete is reported once per collection. After a failure, no block is
        // stored.
        if (index >= b.total) {
            failedNow = !b.failed;
            b.failed = true;
        } else if (!b.failed) {
            std::copy_n(p.begin() + 3, ALL_PRESETS_BLOCK_BYTES, b.memory.begin() + index * ALL_PRESETS_BLOCK_BYTES);
            b.received[static_cast<size_t>(index)] = true;
            // The arrival of the last block checks that every earlier block came in. A gap fails
            // the backup rather than waiting for the missing block.
            if (index == b.total - 1 && !std::all_of(b.received.begin(), b.received.end(), [](bool r) { return r; })) {
                failedNow = true;
                b.failed = true;
            }
        }
    }
    // Published after the block is stored, so a reader that sees the count
    // reach the total finds the whole text.
    allPresetsReadBlock = index + 1;
    if (failedNow) Notify(LinkMessage::BackupIncomplete);
}

void DeviceLink::OnRestoreAck(std::span<const uint8_t> p) {
    // The acknowledgement names the block just taken, and the chain continues with the one after
    // it. For example, an acknowledgement of block 3 gives `next` 4.
    const int next = (p[1] | (p[2] << 8)) + 1;
    uint64_t generation;
    {
        // While a restore runs only the block in flight counts: an answer
        // left from an earlier restore neither moves its count nor sends.
        std::lock_guard lock(m_presetsMutex);
        // With no file held, the in-flight test is skipped and the count still moves.
        // SendRestoreBlock then receives the generation read here under the same lock.
        if (!m_restore.path.empty() && next - 1 != m_restore.inFlight) return;
        m_restore.inFlight = -1;
        generation = m_restore.generation;
        allPresetsWriteBlock = next;
    }
    int firmwareDate;
    {
        std::lock_guard lock(m_modelMutex);
        firmwareDate = m_model.firmwareDate;
    }
    // The file this acknowledgement belongs to, not one chosen since.
    if (next < AllPresetsBlockTotal(firmwareDate)) SendRestoreBlock(static_cast<unsigned>(next), generation);
}

void DeviceLink::OnBootModeReply(LinkKind link) {
    // Over USB with an image held, the boot-mode reply starts the update at once and raises no
    // event.
    if (link == LinkKind::Hid && HasFirmwareImage()) {
        BeginFirmwareUpdate();
        return;
    }
    // Without an image the window side has to ask for one before anything
    // enters the update mode.
    if (link == LinkKind::Tcp) {
        std::lock_guard lock(m_fwMutex);
        // This is cleared under m_fwMutex, the lock that guards the pending frame and its
        // generation.
        tcpFwFramePending = 0;
    }
    if (m_events) m_events->OnBootMode();
}

void DeviceLink::OnFirmwareRequest(std::span<const uint8_t> p, LinkKind link) {
    // Every request is counted, even a short one, so the window's stall check sees the processor
    // is still asking.
    ++fwRequests;
    // The exchange clears the flag, so only the first request after the last block gets the
    // checksum, whatever that request carries.
    if (fwLastBlockSent.exchange(0) == 1) {
        SendFirmwareChecksum();
        return;
    }
    if (p.size() < 3) return;
    if (p[1] == 0xFF && p[2] == 0xFF) {
        // Done before 0xFF goes out: the processor restarts on it, and the
        // loss of its link must find the update finished, not interrupted.
        fwUpdateMode = 0;
        ReleaseFirmwareImage();
        EndProgress(ProgressEnd::Done);
        ++fwUpdatesDone;
        SendCommandByte(0xFF);
        return;
    }
    // A block is answered on the link its request came from, in that link's block format.
    if (link == LinkKind::Hid) SendFirmwareBlockHid(p[1], p[2]);
    else SendFirmwareBlockTcp(p[1], p[2]);
}

}  // namespace kestra
