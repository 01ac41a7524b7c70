// The two frame formats of the device link and the byte-stream parser of the
// TCP link. Both the program and the processor emulator frame and parse with
// these, so the two sides can never disagree about a byte.
//
//   HidReport   (65 bytes, both directions): 00, N (1..62), payload, sum, rest
//   SerialFrame (TCP byte stream): start, N, payload, sum
//       start 0x5A from the program (N 1..131), 0xA5 from the processor (N 1..62)
//   Firmware frame of the TCP link (518 bytes): 5A FF FD hi lo <512 data> sum,
//       the only frame whose length byte is not its payload length.
//
// The sum is the 8-bit sum of the payload bytes only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestra {

constexpr size_t HID_REPORT_SIZE = 65;
constexpr size_t HID_MAX_PAYLOAD = 62;
constexpr size_t SERIAL_MAX_PAYLOAD = 131;         // frames from the program
constexpr size_t SERIAL_DEVICE_MAX_PAYLOAD = 62;   // frames from the processor
constexpr size_t SERIAL_FRAME_MAX = SERIAL_MAX_PAYLOAD + 3;
constexpr uint8_t SERIAL_START_HOST = 0x5A;
constexpr uint8_t SERIAL_START_DEVICE = 0xA5;

constexpr size_t FW_BLOCK_HID = 56;
constexpr size_t FW_BLOCK_TCP = 512;
constexpr uint8_t TCP_FW_LENGTH_MARK = 0xFF;
constexpr size_t TCP_FW_PAYLOAD = 3 + FW_BLOCK_TCP;      // FD, hi, lo, data
constexpr size_t TCP_FW_FRAME_SIZE = TCP_FW_PAYLOAD + 3;  // 518

using HidReport = std::array<uint8_t, HID_REPORT_SIZE>;
using TcpFirmwareFrame = std::array<uint8_t, TCP_FW_FRAME_SIZE>;

constexpr uint8_t Checksum8(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    return sum;
}

// Builds a report; the bytes after the sum are zero. False (report untouched)
// for an empty payload or one longer than 62 bytes.
bool EncodeHidReport(std::span<const uint8_t> payload, HidReport& out);

// The payload of a received report, or an empty span when its length byte is
// 0 or above 62 or its sum is wrong.
std::span<const uint8_t> HidReportPayload(std::span<const uint8_t, HID_REPORT_SIZE> report);

// Writes start, N, payload, sum into out and returns the frame's length
// (N + 3), or 0 when the payload is empty, longer than maxPayload or does not
// fit out.
size_t EncodeSerialFrame(uint8_t start, std::span<const uint8_t> payload, std::span<uint8_t> out,
                         size_t maxPayload = SERIAL_MAX_PAYLOAD);

// Fills the 518-byte firmware frame for block (hi, lo) with the given data
// bytes (at most 512; the rest of the data field is 0xFF).
void EncodeTcpFirmwareFrame(uint8_t hi, uint8_t lo, std::span<const uint8_t> data, TcpFirmwareFrame& out);

// Byte-at-a-time frame parser. Bytes before a start byte are skipped; a bad
// length byte sends it back to waiting for a start byte (that byte is not
// looked at as a start byte); a wrong sum drops the frame. A frame cut short
// simply waits for its remaining bytes.
//
// The program parses frames from the processor (0xA5, N <= 62). The emulator
// parses frames from the program (0x5A, N <= 131) and also accepts the
// firmware frame, whose payload (FD hi lo data) is then 515 bytes long.
class SerialParser {
public:
    explicit SerialParser(uint8_t start = SERIAL_START_DEVICE, size_t maxPayload = SERIAL_DEVICE_MAX_PAYLOAD,
                          bool acceptFirmwareFrame = false)
        : m_start(start), m_maxPayload(maxPayload), m_acceptFirmware(acceptFirmwareFrame) {}

    // Feeds one byte; returns true when it completed a frame with a good sum,
    // whose payload Payload() then holds until the next call.
    bool Feed(uint8_t b);
    std::span<const uint8_t> Payload() const { return {m_payload.data(), m_length}; }
    void Reset() { m_state = State::Start; }

private:
    enum class State : uint8_t { Start, Length, Payload, Sum };
    State m_state = State::Start;
    uint8_t m_start;
    size_t m_maxPayload;
    bool m_acceptFirmware;
    size_t m_length = 0;
    size_t m_index = 0;
    uint8_t m_sum = 0;
    std::array<uint8_t, TCP_FW_PAYLOAD> m_payload{};
};

}  // namespace kestra
