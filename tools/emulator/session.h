// One connection to the emulated processor over one link: it takes the
// program's bytes (the TCP stream) or 65-byte reports (USB HID), hands the
// payloads to the Processor, and frames the processor's replies, one per
// Pump step, so that the transport decides the pace. It logs every frame and
// applies the configured faults to the replies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "tools/emulator/processor.h"

namespace kestra::emu {

using kestra::HidReport;

enum class FaultKind {
    Drop,       // the reply is not sent
    Corrupt,    // its sum byte is wrong
    BadLength,  // its length byte is out of range (one past the longest payload)
    Short,      // well formed, but half its payload is missing
    Truncate,   // only its first bytes go out (TCP: the stream goes on after them)
    Close,      // the connection closes instead of sending it
    Hold,       // it goes out late: kept back until ReleaseHeld (the server: 1.5 s)
};

// Applies to `count` replies whose code matches (any code when negative) and,
// when an index is given, whose byte after the code (a block chunk's index)
// is that index, from the nth (0-based) of them on; a count of 0 means every
// one from there.
struct FaultRule {
    FaultKind kind = FaultKind::Drop;
    int code = -1;
    uint32_t nth = 0;
    uint32_t count = 1;
    int index = -1;
};

// KIND:CODE[/INDEX]:NTH[:COUNT], e.g. "drop:4:10", "close:*:120",
// "corrupt:0x11:0:*", "drop:4/7:0:*" (chunk 7 of every EqUser answer);
// nullopt when malformed.
std::optional<FaultRule> ParseFaultRule(std::string_view text);
const char* FaultKindName(FaultKind kind);

class Session {
public:
    Session(Processor& processor, LinkKind link);

    void SetFaults(std::vector<FaultRule> rules) { m_faults = std::move(rules); }
    void SetLog(LogSink sink) { m_log = std::move(sink); }

    // TCP: the program's byte stream, in any pieces.
    void FeedBytes(std::span<const uint8_t> bytes);
    // USB: one output report as the program wrote it (65 bytes with report
    // id 0; a shorter one is taken as if padded).
    void FeedReport(std::span<const uint8_t> report);

    // Frames up to maxReplies waiting replies; returns how many were taken
    // from the processor (dropped ones count).
    std::size_t Pump(std::size_t maxReplies = 1);

    // What the processor sent: TCP bytes, or USB input reports.
    std::vector<uint8_t> TakeBytes();
    std::optional<HidReport> TakeReport();
    bool HasOutput() const { return !m_outBytes.empty() || !m_outReports.empty(); }
    // Replies kept back by Hold faults go out now, oldest first (at most
    // `count`); returns how many went.
    std::size_t ReleaseHeld(std::size_t count = SIZE_MAX);
    std::size_t HeldCount() const { return m_held.size(); }

    // A Close fault fired, or the processor restarted after an update:
    // nothing more goes out until Reconnect.
    bool Closed() const { return m_closed; }
    // A new connection: the receive parser starts over, and output and replies
    // still waiting for the old connection are lost; the processor keeps its
    // state.
    void Reconnect();

    // The USB product id the processor shows: the update-mode id while its
    // boot loader runs.
    bool ShowsBootProductId() const { return m_processor.Firmware().bootMode; }

    uint32_t RepliesSent() const { return m_repliesSent; }
    uint32_t CommandsReceived() const { return m_commandsReceived; }
    uint32_t FramesRejected() const { return m_framesRejected; }

private:
    void Command(std::span<const uint8_t> payload, std::span<const uint8_t> frame);
    void Reject(std::span<const uint8_t> frame, std::string_view why);
    void Log(std::string_view tag, std::span<const uint8_t> bytes, std::string_view meaning);
    std::optional<FaultKind> FaultFor(std::span<const uint8_t> payload);
    void Emit(Bytes payload);
    void Send(Bytes payload, std::optional<FaultKind> fault);

    Processor& m_processor;
    LinkKind m_link;
    std::vector<FaultRule> m_faults;
    std::vector<uint32_t> m_faultSeen;  // per rule, matching replies so far
    LogSink m_log;

    // The program's frames, the firmware frame included.
    SerialParser m_parser{SERIAL_START_HOST, SERIAL_MAX_PAYLOAD, true};
    std::size_t m_rxSinceFrame = 0;  // bytes fed since the last good frame

    std::vector<uint8_t> m_outBytes;
    std::deque<HidReport> m_outReports;
    std::deque<Bytes> m_held;
    bool m_closed = false;
    uint32_t m_repliesSent = 0;
    uint32_t m_commandsReceived = 0;
    uint32_t m_framesRejected = 0;
};

}  // namespace kestra::emu
