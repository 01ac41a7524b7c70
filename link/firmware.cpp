// The firmware image and the block senders that answer the processor's block
// requests during an update.
#include <algorithm>

#include "link/device_link.h"

namespace kestra {

size_t DeviceLink::FirmwareBlockSize() const { return hidConnected.load() ? FW_BLOCK_HID : FW_BLOCK_TCP; }

FirmwareImport DeviceLink::CheckFirmwareImageSize(uint64_t fileBytes) const {
    // The image in use answers the processor's requests: replacing or
    // dropping it mid-transfer would send blocks of two images.
    if (fwUpdateMode.load()) return FirmwareImport::Busy;
    if (fileBytes > 0 && fileBytes - 1 > FirmwareBytesLimit(FirmwareBlockSize())) return FirmwareImport::TooLarge;
    return FirmwareImport::Ok;
}

FirmwareImport DeviceLink::LoadFirmwareImage(std::vector<uint8_t> image, std::string path) {
    FirmwareImport result = CheckFirmwareImageSize(image.size());
    if (result != FirmwareImport::Ok) return result;
    // One byte would be a checksum with no firmware to send: refuse it with
    // the empty file.
    if (image.size() < 2) {
        result = FirmwareImport::TooShort;
    } else if (Checksum8(std::span(image).first(image.size() - 1)) != image.back()) {
        result = FirmwareImport::ChecksumMismatch;
    }
    std::lock_guard lock(m_fwMutex);
    if (result != FirmwareImport::Ok) {
        m_fwImage.clear();
        m_fwImagePath.clear();
        return result;
    }
    fwChecksum = image.back();
    fwInterrupted = 0;
    m_fwImage = std::move(image);
    m_fwImagePath = std::move(path);
    return result;
}

bool DeviceLink::HasFirmwareImage() const {
    std::lock_guard lock(m_fwMutex);
    return !m_fwImage.empty();
}

std::string DeviceLink::FirmwareImagePath() const {
    std::lock_guard lock(m_fwMutex);
    return m_fwImagePath;
}

void DeviceLink::ReleaseFirmwareImage() {
    std::lock_guard lock(m_fwMutex);
    m_fwImage = {};
    m_fwImagePath.clear();
    tcpFwFramePending = 0;
}

bool DeviceLink::BeginFirmwareUpdate() {
    if (!HasFirmwareImage()) return false;
    const uint64_t on = connection.load();
    {
        std::lock_guard lock(m_fwMutex);
        m_fwConnection = on;
    }
    fwUpdateMode = 1;
    fwLastBlockSent = 0;
    fwInterrupted = 0;
    StartProgress(on);
    SendCommandByte(0xFC);
    return true;
}

uint64_t DeviceLink::FirmwareConnection() const {
    std::lock_guard lock(m_fwMutex);
    return m_fwConnection;
}

void DeviceLink::StartProgress(uint64_t on) {
    std::lock_guard lock(m_progressMutex);
    m_progressConnection = on;
    progressEnd = ProgressEnd::Running;
    progress = 0;
}

void DeviceLink::EndProgress(ProgressEnd why) {
    std::lock_guard lock(m_progressMutex);
    progressEnd = why;
    progress = 1000;
}

void DeviceLink::AdvanceProgress(uint64_t perMille) {
    std::lock_guard lock(m_progressMutex);
    if (progressEnd.load() == ProgressEnd::Running) progress = std::min<uint64_t>(perMille, 1000);
}

void DeviceLink::LinkLost(uint64_t lost) {
    {
        std::lock_guard lock(m_fwMutex);
        if (m_fwConnection == lost && fwUpdateMode.exchange(0) == 1) {
            fwInterrupted = 1;
            fwLastBlockSent = 0;
            // A block meant for the lost connection must not open the next one.
            tcpFwFramePending = 0;
        }
    }
    std::lock_guard lock(m_progressMutex);
    if (m_progressConnection == lost && progress.load() < 1000) {
        progressEnd = ProgressEnd::LinkLost;
        progress = 1000;
    }
}

bool DeviceLink::SendFirmwareChecksum() {
    const uint8_t p[] = {0xFE, fwChecksum.load()};
    return QueuePacket(p);
}

template <size_t BlockSize>
bool DeviceLink::SendFirmwareBlock(uint8_t hi, uint8_t lo, LinkKind link) {
    std::unique_lock lock(m_fwMutex);
    if (m_fwImage.empty()) return false;
    const size_t dataBytes = m_fwImage.size() - 1;  // the last byte is the checksum
    const size_t blocks = (dataBytes + BlockSize - 1) / BlockSize;
    const size_t n = static_cast<size_t>(hi) * 256 + lo;
    // A request at or past the last block is answered as the last block: the
    // next request then gets the checksum. Past the image there are no data
    // bytes to carry, so the block is all 0xFF.
    const size_t begin = std::min(n * BlockSize, dataBytes);
    const auto data = std::span(m_fwImage).subspan(begin, std::min(BlockSize, dataBytes - begin));
    if (n >= blocks - 1) {
        fwLastBlockSent = 1;
        fwChecksum = m_fwImage.back();
    }
    bool sent = true;
    if (link == LinkKind::Tcp) {
        EncodeTcpFirmwareFrame(hi, lo, data, m_tcpFwFrame);
        ++m_tcpFwGeneration;
        tcpFwFramePending = 1;
    } else {
        std::array<uint8_t, 3 + BlockSize> p;
        p.fill(0xFF);
        p[0] = 0xFD;
        p[1] = hi;
        p[2] = lo;
        std::copy(data.begin(), data.end(), p.begin() + 3);
        lock.unlock();
        sent = QueuePacket(p);
    }
    AdvanceProgress(n * 1000 / blocks);
    return sent;
}

bool DeviceLink::SendFirmwareBlockHid(uint8_t hi, uint8_t lo) {
    return SendFirmwareBlock<FW_BLOCK_HID>(hi, lo, LinkKind::Hid);
}

bool DeviceLink::SendFirmwareBlockTcp(uint8_t hi, uint8_t lo) {
    return SendFirmwareBlock<FW_BLOCK_TCP>(hi, lo, LinkKind::Tcp);
}

bool DeviceLink::PeekTcpFirmwareFrame(TcpFirmwareFrame& out, uint32_t& generation) const {
    std::lock_guard lock(m_fwMutex);
    if (!tcpFwFramePending.load()) return false;
    out = m_tcpFwFrame;
    generation = m_tcpFwGeneration;
    return true;
}

void DeviceLink::TcpFirmwareFrameSent(uint32_t generation) {
    std::lock_guard lock(m_fwMutex);
    if (generation == m_tcpFwGeneration) tcpFwFramePending = 0;
}

}  // namespace kestra
