// Queueing, the host commands and the state the window side reads.
#include "link/device_link.h"

#include <algorithm>

#include "link/all_presets.h"
#include "model/blocks.h"

namespace kestra {

// Returns null for every message without a text of its own, such as SendRingFull, so callers check
// before showing it.
const char* LinkMessageText(LinkMessage msg) {
    switch (msg) {
    case LinkMessage::HidSendOverflow: return "USB发送buff越界!";
    case LinkMessage::SerialSendOverflow: return "串口发送buff越界： 1234";
    case LinkMessage::AddressRefused:
        return "The processor's network address is outside loopback (127.0.0.0/8), and this build of the "
               "program connects to loopback only: nothing was sent. A build for a processor on the network "
               "sets its address and turns KESTRA_LOOPBACK_ONLY off.";
    default: return nullptr;
    }
}

namespace {

bool DroppedByUpdateMode(const std::atomic<uint8_t>& fwUpdateMode, std::span<const uint8_t> payload) {
    // Drops only while fwUpdateMode is 1, and only payloads whose first byte is 0x21 or lower.
    // Both callers have already refused an empty payload.
    return fwUpdateMode.load() == 1 && payload[0] <= 0x21;
}

// Rounds up: 65 parameters in chunks of 32 give (65 + 31) / 32 = 3; a length of 0 gives 0.
int ChunkCount(int length, int chunk) { return (length + chunk - 1) / chunk; }

}  // namespace

void DeviceLink::Notify(LinkMessage msg) {
    // Without an events sink, the message is dropped.
    if (m_events) m_events->OnMessage(msg);
}

bool DeviceLink::QueuePacket(std::span<const uint8_t> payload) {
    if (payload.empty()) return false;
    // An open HID connection takes every packet, and QueueHidReport applies the update-mode check
    // itself; the serial rules below apply only otherwise.
    if (hidConnected.load() != 0) return QueueHidReport(payload);
    if (DroppedByUpdateMode(fwUpdateMode, payload)) return false;
    if (payload.size() > SERIAL_MAX_PAYLOAD) {
        Notify(LinkMessage::SerialSendOverflow);
        return false;
    }
    std::array<uint8_t, SERIAL_FRAME_MAX> frame;
    // n is the encoded frame's length, so only those bytes go into the ring.
    const size_t n = EncodeSerialFrame(SERIAL_START_HOST, payload, frame);
    // A full ring refuses the frame whole; the caller sees false.
    if (!serialTx.Push(std::span(frame.data(), n))) {
        Notify(LinkMessage::SendRingFull);
        return false;
    }
    return true;
}

bool DeviceLink::QueueHidReport(std::span<const uint8_t> payload) {
    if (payload.empty()) return false;
    if (DroppedByUpdateMode(fwUpdateMode, payload)) return false;
    HidReport report;
    // A payload the report encoding refuses is reported as an overflow and not queued.
    if (!EncodeHidReport(payload, report)) {
        Notify(LinkMessage::HidSendOverflow);
        return false;
    }
    if (!hidTx.Push(report)) {
        Notify(LinkMessage::SendRingFull);
        return false;
    }
    return true;
}

// ---- Commands ----------------------------------------------------------------

bool DeviceLink::SendInfoQuery() {
    const uint8_t p[] = {0x01, 0x02};
    return QueuePacket(p);
}

namespace {
constexpr int CURRENT_SETTINGS = 0xFF;  // the slot byte that asks for the current settings
}  // namespace

bool DeviceLink::RequestEqUser(uint8_t fromPreset) {
    // fromPreset 1 asks for the selected preset slot; any other value asks for the current
    // settings (slot byte 0xFF).
    return RequestPresetEqUser(fromPreset == 1 ? presetSlot.load() : CURRENT_SETTINGS);
}

bool DeviceLink::RequestPresetEqUser(int slot) {
    uint8_t count;
    {
        std::lock_guard lock(m_modelMutex);
        // The chunk count comes from the model's parameter count, read under the same lock that
        // resets the chunk tracker.
        count = static_cast<uint8_t>(ChunkCount(GetEqUserParaNum(m_model), 32));
        m_eqUserChunks.reset();
        // The flag is set before the request is queued, so Awaiting already reports the block when
        // the packet goes out.
        m_awaiting[static_cast<size_t>(ParamBlock::EqUser)] = true;
    }
    const uint8_t p[] = {0x0F, count, static_cast<uint8_t>(slot)};
    return QueuePacket(p);
}

bool DeviceLink::RequestEqUser2() {
    {
        std::lock_guard lock(m_modelMutex);
        m_eqUser2Chunks.reset();
        m_awaiting[static_cast<size_t>(ParamBlock::EqUser2)] = true;
    }
    return SendCommandByte(0x13);
}

bool DeviceLink::RequestEqUser3() {
    {
        std::lock_guard lock(m_modelMutex);
        m_awaiting[static_cast<size_t>(ParamBlock::EqUser3)] = true;
    }
    return SendCommandByte(0x1A);
}

bool DeviceLink::Awaiting(ParamBlock block) const {
    std::lock_guard lock(m_modelMutex);
    return m_awaiting[static_cast<size_t>(block)];
}

// EqUser2 and EqUser3 have their own counters; every other block shares readbackTick.
std::atomic<int>& DeviceLink::BlockTick(ParamBlock block) {
    switch (block) {
    case ParamBlock::EqUser2: return eqUser2Tick;
    case ParamBlock::EqUser3: return eqUser3Tick;
    default: return readbackTick;
    }
}

bool DeviceLink::SendWindow(uint8_t code, const uint8_t* block, size_t blockSize, unsigned offset,
                            unsigned length) {
    // offset is tested against blockSize first, so blockSize - offset cannot wrap. With blockSize
    // 100 and offset 90, a length of 20 is refused because only 10 bytes remain.
    if (length > WINDOW_MAX || offset > blockSize || length > blockSize - offset) return false;
    std::array<uint8_t, WINDOW_MAX + 4> p;
    p[0] = code;
    // The offset goes high byte first, and the length as one byte; the packet is length + 4 bytes
    // long.
    p[1] = static_cast<uint8_t>(offset >> 8);
    p[2] = static_cast<uint8_t>(offset);
    p[3] = static_cast<uint8_t>(length);
    {
        // The block bytes are copied under the model lock, as the other model reads here are.
        std::lock_guard lock(m_modelMutex);
        std::copy_n(block + offset, length, p.begin() + 4);
    }
    return QueuePacket(std::span(p.data(), length + 4));
}

bool DeviceLink::SendEqUserWindow(unsigned offset, unsigned length) {
    return SendWindow(0x11, m_model.eqUser, EQ_USER_MAX, offset, length);
}
bool DeviceLink::SendEqUser2Window(unsigned offset, unsigned length) {
    return SendWindow(0x16, m_model.eqUser2, EQ_USER2_MAX, offset, length);
}
bool DeviceLink::SendEqUser3Window(unsigned offset, unsigned length) {
    return SendWindow(0x1E, m_model.eqUser3, EQ_USER3_LEN, offset, length);
}

bool DeviceLink::SendPresetName(int slot) {
    if (slot < 0 || slot >= PRESET_SLOTS) return false;
    // Packet: 0x12, the slot, then NAME_BYTES name bytes; the copy below fills the zeroed tail.
    std::array<uint8_t, 2 + NAME_BYTES> p{0x12, static_cast<uint8_t>(slot)};
    const NameBytes name = PresetName(slot);
    std::copy(name.begin(), name.end(), p.begin() + 2);
    return QueuePacket(p);
}

bool DeviceLink::SendChannelName(int channel) {
    if (channel < 0 || channel >= CHANNEL_COUNT) return false;
    std::array<uint8_t, 2 + NAME_BYTES> p{0x19, static_cast<uint8_t>(channel)};
    {
        std::lock_guard lock(m_namesMutex);
        // Only the first NAME_BYTES bytes go out; the terminator byte that SetChannelNameAnsi adds
        // stays local.
        std::copy_n(m_channelNamesAnsi[channel].begin(), NAME_BYTES, p.begin() + 2);
    }
    return QueuePacket(p);
}

bool DeviceLink::SendInputSource() {
    uint8_t source;
    {
        std::lock_guard lock(m_modelMutex);
        source = static_cast<uint8_t>(m_model.inputSource);
    }
    return SendInputSource(source);
}

bool DeviceLink::SendInputSource(uint8_t source) {
    const uint8_t p[] = {0x10, source};
    return QueuePacket(p);
}

bool DeviceLink::SendSetupFlags() {
    uint8_t options;
    {
        std::lock_guard lock(m_modelMutex);
        options = m_model.deviceOptions;
    }
    const uint8_t p[] = {0x1D, options};
    return QueuePacket(p);
}

bool DeviceLink::SendPowerSetting(int32_t value) {
    // Only the low three bytes of value are sent, lowest first: 0x012345 goes as 45 23 01.
    const uint8_t p[] = {0x1F, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                         static_cast<uint8_t>(value >> 16)};
    return QueuePacket(p);
}

bool DeviceLink::SendDetectSetting(int value) {
    const uint8_t p[] = {0x20, static_cast<uint8_t>(value)};
    return QueuePacket(p);
}

bool DeviceLink::SendCommandByte(uint8_t code) {
    const uint8_t p[] = {code};
    return QueuePacket(p);
}

bool DeviceLink::SendBackupRequest(uint8_t arg) {
    // firmwareDate is read under the model lock and the backup is reset under the presets lock,
    // one after the other, so the two locks are never held together.
    int firmwareDate;
    {
        std::lock_guard lock(m_modelMutex);
        firmwareDate = m_model.firmwareDate;
    }
    {
        std::lock_guard lock(m_presetsMutex);
        m_backup = Backup{};
        m_backup.active = true;
        // A firmware date of 200101, for example, gives 678 blocks: 21696 zeroed bytes and 678
        // received flags.
        m_backup.total = AllPresetsBlockTotal(firmwareDate);
        m_backup.memory.assign(static_cast<size_t>(m_backup.total) * ALL_PRESETS_BLOCK_BYTES, 0);
        m_backup.received.assign(static_cast<size_t>(m_backup.total), false);
    }
    // The request goes out only after the backup state is ready for the replies.
    const uint8_t p[] = {0x18, arg};
    return QueuePacket(p);
}

bool DeviceLink::SendDeletePresets(uint16_t mask) {
    // The mask goes low byte first.
    const uint8_t p[] = {0x1B, static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8)};
    return QueuePacket(p);
}

void DeviceLink::ScheduleSavePreset(int slot) {
    // The slot is stored before the flag, so whoever takes the flag in SendPendingSavePreset reads
    // this slot.
    saveSlot = slot;
    saveConfirmPending = 1;
}

bool DeviceLink::SavePreset(int slot, const NameBytes& name) {
    if (slot < 0 || slot >= PRESET_SLOTS) return false;
    presetSlot = slot;
    // The name is stored locally and its packet queued now; the 0x0D confirmation is left for a
    // later SendPendingSavePreset. The result reports only the name packet.
    SetPresetName(slot, name);
    const bool queued = SendPresetName(slot);
    ScheduleSavePreset(slot);
    return queued;
}

bool DeviceLink::SendPendingSavePreset() {
    // exchange claims the pending save, so two passes cannot both send it.
    if (saveConfirmPending.exchange(0) != 1) return false;
    const uint8_t p[] = {0x0D, static_cast<uint8_t>(saveSlot.load())};
    if (QueuePacket(p)) return true;
    saveConfirmPending = 1;  // refused by a full ring: the next pass tries again
    return false;
}

// With no generation, a held file from the current connection is accepted whatever its generation.
bool DeviceLink::SendAllPresetsBlock(unsigned n) { return SendRestoreBlock(n, std::nullopt); }

bool DeviceLink::SendRestoreBlock(unsigned n, std::optional<uint64_t> generation) {
    // Packet: 0x1C, the block number low byte then high byte, then the block's 32 bytes.
    std::array<uint8_t, 3 + ALL_PRESETS_BLOCK_BYTES> p{0x1C, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    // Queued under the lock that AbandonAllPresets takes: a stop on the window
    // thread either comes before this block is prepared or after it is queued,
    // never in between, so nothing goes out after a stop.
    std::lock_guard lock(m_presetsMutex);
    RestoreFile& r = m_restore;
    // Refused when no file is held, when the caller's generation comes from an earlier
    // HoldAllPresetsFile, or when the connection changed since the file was held.
    if (r.path.empty() || (generation && *generation != r.generation) || connection.load() != r.connection) return false;
    const auto block = ReadAllPresetsBlock(r.bytes, n);
    if (!block) {
        // An unreadable block drops the whole restore, so later blocks are refused by the empty
        // path.
        r = RestoreFile{};
        return false;
    }
    // inFlight and allPresetsWriteBlock record n even if the ring then refuses the packet.
    r.inFlight = static_cast<int>(n);
    std::copy(block->begin(), block->end(), p.begin() + 3);
    allPresetsWriteBlock = static_cast<int>(n);
    return QueuePacket(p);
}

// ---- Names and identity ------------------------------------------------------

std::array<char, 16> DeviceLink::DeviceVersion() const {
    std::lock_guard lock(m_namesMutex);
    return m_deviceVersion;
}

NameBytes DeviceLink::PresetName(int slot) const {
    std::lock_guard lock(m_namesMutex);
    // An out-of-range slot reads as a default NameBytes.
    return slot >= 0 && slot < PRESET_SLOTS ? m_presetNames[slot] : NameBytes{};
}

void DeviceLink::SetPresetName(int slot, const NameBytes& name) {
    std::lock_guard lock(m_namesMutex);
    if (slot >= 0 && slot < PRESET_SLOTS) m_presetNames[slot] = name;
}

std::string DeviceLink::ChannelNameAnsi(int channel) const {
    if (channel < 0 || channel >= CHANNEL_COUNT) return {};
    std::lock_guard lock(m_namesMutex);
    const auto& row = m_channelNamesAnsi[channel];
    // The string stops at the first NUL; the terminator SetChannelNameAnsi writes at NAME_BYTES
    // bounds it.
    return std::string(reinterpret_cast<const char*>(row.data()));
}

void DeviceLink::SetChannelNameAnsi(int channel, const NameBytes& name) {
    if (channel < 0 || channel >= CHANNEL_COUNT) return;
    std::lock_guard lock(m_namesMutex);
    std::copy(name.begin(), name.end(), m_channelNamesAnsi[channel].begin());
    // Terminates the row after the NAME_BYTES copied bytes, so ChannelNameAnsi finds an end.
    m_channelNamesAnsi[channel][NAME_BYTES] = 0;
}

std::string DeviceLink::ChannelName(int channel) const {
    std::string name = ChannelNameAnsi(channel);
    // An unnamed channel shows as its 1-based number: channel 0 becomes "CH1".
    return name.empty() ? "CH" + std::to_string(channel + 1) : name;
}

// ---- Whole-device backup and restore -------------------------------------------

bool DeviceLink::HoldAllPresetsFile(std::string path, std::vector<uint8_t> bytes) {
    // An empty path reads as no file held in SendRestoreBlock, so it is refused here.
    if (path.empty()) return false;
    std::lock_guard lock(m_presetsMutex);
    m_restore = RestoreFile{};
    m_restore.path = std::move(path);
    m_restore.bytes = std::move(bytes);
    // Each held file gets a new generation, so SendRestoreBlock calls carrying an older one are
    // refused.
    m_restore.generation = ++m_restoreGenerations;
    // The connection is recorded so that a reconnect stops the restore.
    m_restore.connection = connection.load();
    allPresetsWriteBlock = 0;
    return true;
}

std::string DeviceLink::AllPresetsLoadPath() const {
    std::lock_guard lock(m_presetsMutex);
    return m_restore.path;
}

void DeviceLink::AbandonAllPresets() {
    // This takes the same lock as SendRestoreBlock, so once it returns no further restore block is
    // queued.
    std::lock_guard lock(m_presetsMutex);
    m_restore = RestoreFile{};
    m_backup = Backup{};
}

std::optional<std::string> DeviceLink::TakeAllPresetsText() {
    std::lock_guard lock(m_presetsMutex);
    Backup& b = m_backup;
    // A failed backup is discarded when taken.
    if (b.failed) {
        b = Backup{};
        return std::nullopt;
    }
    // An inactive backup never completes, even though an empty received list would pass all_of.
    const bool complete = b.active && !b.failed && std::all_of(b.received.begin(), b.received.end(), [](bool r) { return r; });
    // An incomplete backup is left in place for a later call.
    if (!complete) return std::nullopt;
    std::string text = BuildAllPresetsText(b.memory);
    b = Backup{};
    return text;
}

}  // namespace kestra
