/*
 * Builds and checks the link's frames (HID reports, serial frames and the TCP firmware frame),
 * each closed by an 8-bit sum of its payload, and parses serial frames one byte at a time. The
 * encoders write only into buffers the caller owns. SerialParser keeps its state between Feed
 * calls, so a frame split across several reads is still rebuilt whole.
 */
#include "link/frame.h"

#include <algorithm>

namespace kestra {

bool EncodeHidReport(std::span<const uint8_t> payload, HidReport& out) {
    if (payload.empty() || payload.size() > HID_MAX_PAYLOAD) return false;
    // Zero-filling leaves byte 0 and every byte after the sum at 0.
    out.fill(0);
    out[1] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), out.begin() + 2);
    // Payload 01 02 FF gives N = 3 and a sum at index 5 of 0x02, since 1 + 2 + 255 = 0x102.
    out[2 + payload.size()] = Checksum8(payload);
    return true;
}

std::span<const uint8_t> HidReportPayload(std::span<const uint8_t, HID_REPORT_SIZE> report) {
    const size_t n = report[1];
    if (n == 0 || n > HID_MAX_PAYLOAD) return {};
    auto payload = report.subspan(2, n);
    if (Checksum8(payload) != report[2 + n]) return {};
    return payload;
}

size_t EncodeSerialFrame(uint8_t start, std::span<const uint8_t> payload, std::span<uint8_t> out,
                         size_t maxPayload) {
    const size_t n = payload.size();
    // The 0xFF test keeps N in one byte even when maxPayload is set higher.
    if (n == 0 || n > maxPayload || n > 0xFF || out.size() < n + 3) return 0;
    out[0] = start;
    out[1] = static_cast<uint8_t>(n);
    std::copy(payload.begin(), payload.end(), out.begin() + 2);
    out[2 + n] = Checksum8(payload);
    return n + 3;
}

void EncodeTcpFirmwareFrame(uint8_t hi, uint8_t lo, std::span<const uint8_t> data, TcpFirmwareFrame& out) {
    out.fill(0xFF);
    out[0] = SERIAL_START_HOST;
    out[1] = TCP_FW_LENGTH_MARK;
    out[2] = 0xFD;
    out[3] = hi;
    out[4] = lo;
    // Data shorter than 512 bytes leaves the rest 0xFF from the fill.
    std::copy_n(data.begin(), std::min(data.size(), FW_BLOCK_TCP), out.begin() + 5);
    // The sum covers all 515 payload bytes, 0xFF padding included.
    out[TCP_FW_FRAME_SIZE - 1] = Checksum8(std::span(out).subspan(2, TCP_FW_PAYLOAD));
}

bool SerialParser::Feed(uint8_t b) {
    switch (m_state) {
    case State::Start:
        if (b == m_start) m_state = State::Length;
        return false;
    case State::Length:
        // Checked before the length limit, which would otherwise reject 0xFF.
        if (m_acceptFirmware && b == TCP_FW_LENGTH_MARK) {
            m_length = TCP_FW_PAYLOAD;
        } else if (b == 0 || b > m_maxPayload) {
            m_state = State::Start;
            return false;
        } else {
            m_length = b;
        }
        m_index = 0;
        m_sum = 0;
        m_state = State::Payload;
        return false;
    case State::Payload:
        m_payload[m_index++] = b;
        m_sum = static_cast<uint8_t>(m_sum + b);
        if (m_index == m_length) m_state = State::Sum;
        return false;
    case State::Sum:
        m_state = State::Start;
        // Either way the next byte is looked at as a start byte.
        return b == m_sum;
    }
    m_state = State::Start;
    return false;
}

}  // namespace kestra
