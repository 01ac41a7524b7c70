/*
 * Runs one emulated connection: FeedBytes (the TCP stream) or FeedReport (USB HID reports) turn
 * incoming frames into payloads, and Command hands each one to the Processor. Pump later takes the
 * processor's replies one at a time. Emit picks a fault for each reply from the configured rules,
 * and Send frames it for the link into the byte buffer or report queue that TakeBytes and
 * TakeReport empty. Hold faults park replies in m_held until ReleaseHeld. A Close fault or a
 * processor restart sets m_closed, which stops input, pumping and releasing until Reconnect clears
 * the connection state; the processor keeps its own state.
 */
#include "tools/emulator/session.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "tools/emulator/frame_log.h"

namespace kestra::emu {

namespace {

// Maps each FaultKind to its word in rule text and logs; ParseFaultRule and FaultKindName both
// search it.
constexpr struct {
    FaultKind kind;
    const char* name;
} kFaultNames[] = {
    {FaultKind::Drop, "drop"},         {FaultKind::Corrupt, "corrupt"},   {FaultKind::BadLength, "badlength"},
    {FaultKind::Short, "short"},       {FaultKind::Truncate, "truncate"}, {FaultKind::Close, "close"},
    {FaultKind::Hold, "hold"},
};

// Reads the whole field as an unsigned number, hex after a "0x" prefix and decimal otherwise.
// "0x1F" gives 31, while "12a", "0x" (empty after the prefix) or "" give nullopt, because the text
// must be fully consumed and not empty.
std::optional<uint64_t> ParseNumber(std::string_view text) {
    uint64_t value = 0;
    const int base = text.starts_with("0x") ? 16 : 10;
    if (base == 16) text.remove_prefix(2);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

const char* FaultKindName(FaultKind kind) {
    for (const auto& entry : kFaultNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "?";
}

// Splits at colons into at most four fields. For "drop:4/7:0:*" that is kind "drop", code 4 with
// index 7, nth 0 and count 0 (every matching reply from the first on). Fewer than three fields, or
// a fifth one, make the rule malformed.
std::optional<FaultRule> ParseFaultRule(std::string_view text) {
    std::string_view fields[4];
    std::size_t count = 0;
    while (count < 4) {
        const auto colon = text.find(':');
        fields[count++] = text.substr(0, colon);
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
        if (count == 4) return std::nullopt;  // a fifth field
    }
    if (count < 3) return std::nullopt;
    FaultRule rule;
    const std::string_view kind = fields[0], code = fields[1], nth = fields[2];
    bool known = false;
    for (const auto& entry : kFaultNames) {
        if (kind == entry.name) {
            rule.kind = entry.kind;
            known = true;
        }
    }
    if (!known) return std::nullopt;
    std::string_view codeText = code;
    // A slash in the code field adds an index that is matched against the reply's second byte.
    // Both index and code must fit in a byte, and "*" leaves code at -1 so that any code matches.
    if (const auto slash = code.find('/'); slash != std::string_view::npos) {
        const auto index = ParseNumber(code.substr(slash + 1));
        if (!index || *index > 255) return std::nullopt;
        rule.index = static_cast<int>(*index);
        codeText = code.substr(0, slash);
    }
    if (codeText != "*") {
        const auto value = ParseNumber(codeText);
        if (!value || *value > 255) return std::nullopt;
        rule.code = static_cast<int>(*value);
    }
    // nth counts matching replies from 0, so 10 means the eleventh; it must fit the uint32 field.
    const auto index = ParseNumber(nth);
    if (!index || *index > 0xFFFFFFFFu) return std::nullopt;
    rule.nth = static_cast<uint32_t>(*index);
    // Without a fourth field, count keeps its default of 1. "*" stores 0, meaning no end, so an
    // explicit 0 is refused to keep that meaning apart.
    if (count == 4) {
        const auto repeat = fields[3] == "*" ? std::optional<uint64_t>(0) : ParseNumber(fields[3]);
        if (!repeat || *repeat > 0xFFFFFFFFu || (fields[3] != "*" && *repeat == 0)) return std::nullopt;
        rule.count = static_cast<uint32_t>(*repeat);
    }
    return rule;
}

Session::Session(Processor& processor, LinkKind link) : m_processor(processor), m_link(link) {}

void Session::Log(std::string_view tag, std::span<const uint8_t> bytes, std::string_view meaning) {
    if (m_log) m_log(FormatFrameLine(tag, m_link == LinkKind::Tcp ? "tcp" : "hid", bytes, meaning));
}

void Session::Reject(std::span<const uint8_t> frame, std::string_view why) {
    ++m_framesRejected;
    Log("rx!", frame, why);
}

// Hands the current log sink to the processor before every command, so its lines follow any later
// SetLog.
void Session::Command(std::span<const uint8_t> payload, std::span<const uint8_t> frame) {
    ++m_commandsReceived;
    if (m_log) Log("rx", frame, DescribeCommand(payload));
    m_processor.SetLog(m_log);
    m_processor.HandleCommand(payload, m_link);
    // A processor that restarts drops its end of the link; the program
    // connects again (USB: finds it again) and reads it back.
    if (m_processor.TakeRestart()) {
        m_closed = true;
        if (m_log) m_log("-- processor restarted: connection dropped");
    }
}

void Session::FeedBytes(std::span<const uint8_t> bytes) {
    if (m_closed) return;
    for (uint8_t b : bytes) {
        ++m_rxSinceFrame;
        if (!m_parser.Feed(b)) continue;
        const auto payload = m_parser.Payload();
        const std::size_t frameSize = payload.size() + 3;
        // Every byte since the last complete frame is counted. Anything beyond the frame's own
        // start, length, payload and sum bytes (payload + 3) was skipped by the parser: 13 bytes
        // fed for a 7-byte payload means 3 skipped, counted as one rejected frame.
        if (m_rxSinceFrame > frameSize) {
            ++m_framesRejected;
            if (m_log) m_log("rx! tcp " + std::to_string(m_rxSinceFrame - frameSize) +
                             " bytes skipped before this frame (no start byte, bad length or bad sum)");
        }
        m_rxSinceFrame = 0;
        // The parser yields only the payload, so the frame is rebuilt for the log. A payload of
        // TCP_FW_PAYLOAD bytes shows TCP_FW_LENGTH_MARK in the length position instead of its
        // size.
        std::vector<uint8_t> frame{SERIAL_START_HOST};
        frame.push_back(payload.size() == TCP_FW_PAYLOAD ? TCP_FW_LENGTH_MARK : static_cast<uint8_t>(payload.size()));
        frame.insert(frame.end(), payload.begin(), payload.end());
        frame.push_back(Checksum8(payload));
        Command(payload, frame);
    }
}

void Session::FeedReport(std::span<const uint8_t> report) {
    if (m_closed) return;
    HidReport padded{};
    // A short report is copied into a zeroed HidReport, so its missing tail reads as zero padding.
    // The copy is capped at the report size before the size check, so an overlong one never writes
    // past it.
    std::copy_n(report.begin(), std::min(report.size(), padded.size()), padded.begin());
    if (report.size() > HID_REPORT_SIZE || padded[0] != 0) return Reject(report, "not a 65-byte report with id 0");
    const auto payload = HidReportPayload(padded);
    if (payload.empty()) return Reject(padded, "length out of range or sum wrong, report dropped");
    // Only the frame part of the report (payload.size() + 3 bytes from the start) is logged,
    // leaving the padding out.
    Command(payload, std::span<const uint8_t>(padded).first(payload.size() + 3));
}

std::optional<FaultKind> Session::FaultFor(std::span<const uint8_t> payload) {
    // Grows the per-rule counters when SetFaults added rules; new ones start at 0 and existing
    // counts are kept, also across Reconnect.
    m_faultSeen.resize(m_faults.size(), 0);
    std::optional<FaultKind> hit;
    for (std::size_t i = 0; i < m_faults.size(); ++i) {
        const FaultRule& rule = m_faults[i];
        if (rule.code >= 0 && rule.code != payload[0]) continue;
        if (rule.index >= 0 && (payload.size() < 2 || payload[1] != rule.index)) continue;
        // Every matching rule's counter advances even after a fault is chosen, so each rule counts
        // all matching replies; the first rule in range wins. With nth 10 and count 2, the 11th
        // and 12th matches get the fault.
        const uint32_t seen = m_faultSeen[i]++;
        const bool inRange = seen >= rule.nth && (rule.count == 0 || seen - rule.nth < rule.count);
        if (inRange && !hit) hit = rule.kind;
    }
    return hit;
}

void Session::Emit(Bytes payload) {
    // Empty or oversized replies are discarded before FaultFor, so they advance no counter; the
    // non-empty check also keeps payload[0] there valid.
    if (payload.empty() || payload.size() > SERIAL_DEVICE_MAX_PAYLOAD) return;
    const auto fault = FaultFor(payload);
    if (fault == FaultKind::Hold) {
        if (m_log) Log("tx!", payload, "held back: " + DescribeReply(payload));
        // A held reply is later sent with no fault, so ReleaseHeld never applies a second fault or
        // counts it again.
        m_held.push_back(std::move(payload));
        return;
    }
    Send(std::move(payload), fault);
}

std::size_t Session::ReleaseHeld(std::size_t count) {
    std::size_t released = 0;
    // Stops at a closed connection and leaves the rest held; Reconnect discards them.
    while (released < count && !m_held.empty() && !m_closed) {
        Send(std::move(m_held.front()), std::nullopt);
        m_held.pop_front();
        ++released;
    }
    return released;
}

void Session::Send(Bytes payload, std::optional<FaultKind> fault) {
    // Decoded only for a log: a flood of replies should not pay for texts.
    const std::string meaning = m_log ? DescribeReply(payload) : std::string();
    if (fault == FaultKind::Drop) return Log("tx!", payload, "dropped: " + meaning);
    if (fault == FaultKind::Close) {
        m_closed = true;
        return Log("tx!", payload, "connection closed instead of: " + meaning);
    }
    // The length byte is taken after this cut, so a Short reply stays a well-formed frame: a
    // 5-byte payload becomes 3 bytes, with length 3 and a matching sum.
    if (fault == FaultKind::Short) payload.resize((payload.size() + 1) / 2);

    std::vector<uint8_t> frame;
    // TCP frames start with SERIAL_START_DEVICE; a USB input report starts with report id 0.
    frame.push_back(m_link == LinkKind::Tcp ? SERIAL_START_DEVICE : 0x00);
    frame.push_back(static_cast<uint8_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Checksum8(payload));
    // Adding 1 wraps within the byte, so the sum is always wrong.
    if (fault == FaultKind::Corrupt) frame.back() = static_cast<uint8_t>(frame.back() + 1);
    if (fault == FaultKind::BadLength) frame[1] = SERIAL_DEVICE_MAX_PAYLOAD + 1;
    if (fault == FaultKind::Truncate) {
        // Keeps half the frame, but at least the start and length bytes: a 4-byte payload makes a
        // 7-byte frame, of which 3 bytes stay. Over TCP the rest never arrives, while a HID report
        // keeps its full size with the rest zeroed.
        const std::size_t kept = std::max<std::size_t>(frame.size() / 2, 2);
        if (m_link == LinkKind::Tcp) {
            frame.resize(kept);
        } else {
            std::fill(frame.begin() + kept, frame.end(), 0);
        }
    }
    // Drop and Close returned above, so only framed replies are counted here.
    ++m_repliesSent;
    if (m_log) Log(fault ? "tx!" : "tx", frame, fault ? std::string(FaultKindName(*fault)) + ": " + meaning : meaning);
    if (m_link == LinkKind::Tcp) {
        m_outBytes.insert(m_outBytes.end(), frame.begin(), frame.end());
    } else {
        HidReport report{};
        std::copy(frame.begin(), frame.end(), report.begin());
        m_outReports.push_back(report);
    }
}

std::size_t Session::Pump(std::size_t maxReplies) {
    std::size_t taken = 0;
    // Each reply taken counts toward maxReplies even if Emit drops or holds it; a Close fault
    // during Emit ends the loop.
    while (taken < maxReplies && !m_closed && m_processor.HasReply()) {
        Emit(m_processor.TakeReply());
        ++taken;
    }
    return taken;
}

// Hands over the stream buffer and empties it in one step.
std::vector<uint8_t> Session::TakeBytes() { return std::exchange(m_outBytes, {}); }

std::optional<HidReport> Session::TakeReport() {
    if (m_outReports.empty()) return std::nullopt;
    HidReport report = m_outReports.front();
    m_outReports.pop_front();
    return report;
}

void Session::Reconnect() {
    m_closed = false;
    m_parser.Reset();
    m_rxSinceFrame = 0;
    m_outBytes.clear();
    m_outReports.clear();
    m_held.clear();
    // Replies the processor queued for the old connection are thrown away too, so the new one
    // starts with none.
    m_processor.DiscardReplies();
    if (m_log) m_log("-- new connection");
    // A processor that starts in its boot loader (an update cut short, or
    // restarted into it) says so on the new connection; over USB its
    // update-mode product id says it.
    if (m_link == LinkKind::Tcp && m_processor.Firmware().bootMode) m_processor.AnnounceBootMode();
}

}  // namespace kestra::emu
