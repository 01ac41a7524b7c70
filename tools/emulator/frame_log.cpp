/*
 * Turns raw frame bytes and block contents into log text. DescribeCommand and DescribeReply switch
 * on the first payload byte and read the fields after it with Byte, Be16 or Le16. Each
 * DescribeEq*Changes compares a block before and after a write through DescribeChanges, which asks
 * a block-specific field function which named value owns each changed byte. FormatFrameLine puts
 * the tag, link, length, up to sixteen hex bytes and the meaning on one line.
 */
#include "tools/emulator/frame_log.h"

#include <algorithm>
#include <cstdio>

#include "model/blocks.h"

namespace kestra::emu {

namespace {

// Every format here takes at most three int arguments; unused ones default to 0 and are ignored by
// the format.
std::string Format(const char* format, int a = 0, int b = 0, int c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Gives -1 past the end, so a short payload prints -1 instead of reading beyond it.
int Byte(std::span<const uint8_t> p, std::size_t i) { return i < p.size() ? p[i] : -1; }
int Be16(std::span<const uint8_t> p, std::size_t i) { return (Byte(p, i) << 8) | Byte(p, i + 1); }
int Le16(std::span<const uint8_t> p, std::size_t i) { return Byte(p, i) | (Byte(p, i + 1) << 8); }

std::string Window(const char* block, std::span<const uint8_t> p) {
    char text[96];
    // A window write carries its start offset big-endian at bytes 1..2 and its length at byte 3.
    std::snprintf(text, sizeof text, "write %s window at %d, %d bytes", block, Be16(p, 1), Byte(p, 3));
    return text;
}

std::string Name(std::span<const uint8_t> p) {
    std::string name;
    // The name occupies bytes 2..21, at most 20 characters, stops at the first NUL, and shows each
    // non-printable byte as '?'.
    for (std::size_t i = 2; i < p.size() && i < 22 && p[i] != 0; ++i) name += (p[i] >= 0x20 && p[i] < 0x7F) ? char(p[i]) : '?';
    return '"' + name + '"';
}

// A named value of a block: where it starts, how many bytes (1, or 2 big-endian).
struct Field {
    std::string name;
    int at = 0;
    int width = 1;
    bool hex = false;  // masks
};

Field EqUserField(int offset) {
    static const char* const kBandFields[] = {"freq", "gain", "q"};
    for (int c = 0; c < kestra::CHANNEL_COUNT; ++c) {
        const kestra::EqUserChannelLayout l = kestra::EqUserLayoutOf(c);
        const int bandBases[] = {l.freq, l.gain, l.q};
        for (int f = 0; f < 3; ++f) {
            // Integer band index from the start of this band array: offset base + 5 gives band 2,
            // reported as band 3 starting at base + 4.
            const int band = (offset - bandBases[f]) / 2;
            // The offset >= base test is needed because division rounds toward zero, which would
            // turn offsets just below the base into band 0.
            if (offset >= bandBases[f] && band < kestra::BAND_COUNT)
                return {Format("CH%d band %d ", c + 1, band + 1) + kBandFields[f], bandBases[f] + 2 * band, 2};
        }
        // Checked only after the band arrays of the same channel; channels are tried in order and
        // the first match wins.
        const struct { int at, width; const char* name; } filters[] = {
            {l.hpfFreq, 2, "high-pass freq"}, {l.hpfType, 1, "high-pass type"}, {l.hpfSlope, 1, "high-pass slope"},
            {l.lpfFreq, 2, "low-pass freq"},  {l.lpfType, 1, "low-pass type"},  {l.lpfSlope, 1, "low-pass slope"},
            {l.level, 1, "level byte"},       {l.delayHigh, 1, "delay high byte"}, {l.delayLow, 1, "delay low byte"}};
        for (const auto& f : filters)
            if (offset >= f.at && offset < f.at + f.width) return {Format("CH%d ", c + 1) + f.name, f.at, f.width};
    }
    // A byte no channel field covers is reported by its offset.
    return {Format("byte %d", offset), offset, 1};
}

Field EqUser2Field(int offset) {
    using namespace kestra;
    if (offset >= EQ_USER2_LINK_GROUPS && offset < EQ_USER2_OVERLAY) {
        // Link group masks are two bytes each: offset EQ_USER2_LINK_GROUPS + 3 is group 2,
        // reported from + 2.
        const int g = (offset - EQ_USER2_LINK_GROUPS) / 2;
        return {Format("link group %d mask", g + 1), EQ_USER2_LINK_GROUPS + 2 * g, 2, true};
    }
    if (offset == EQ_USER2_OVERLAY || offset == EQ_USER2_OVERLAY + 1) return {"overlay mask", EQ_USER2_OVERLAY, 2, true};
    if (offset == EQ_USER2_BRIDGES) return {"bridges", offset, 1, true};
    return {Format("byte %d", offset), offset, 1};
}

// The group block: the Sub Setup set and the sixteen delay groups.
Field EqUser3Field(int offset) {
    if (offset == 2 || offset == 3) return {"sub setup mask", 2, 2, true};
    if (offset >= 4 && offset < 4 + 2 * kestra::CHANNEL_COUNT) {
        // Offset 7 gives group 1 (0-based), reported as delay group 2 mask read from offset 6.
        const int g = (offset - 4) / 2;
        return {Format("delay group %d mask", g + 1), 4 + 2 * g, 2, true};
    }
    return {Format("byte %d", offset), offset, 1};
}

template <typename FieldAt>
std::vector<std::string> DescribeChanges(std::span<const uint8_t> before, std::span<const uint8_t> after,
                                         FieldAt fieldAt) {
    std::vector<std::string> out;
    // Only bytes present in both blocks are compared.
    const std::size_t n = std::min(before.size(), after.size());
    int coveredUpTo = -1;  // a two-byte value is told once
    for (std::size_t i = 0; i < n; ++i) {
        // Skips unchanged bytes and the second byte of a two-byte value already reported: when
        // bytes 10 and 11 of a width-2 field at 10 both change, coveredUpTo becomes 12 and byte 11
        // is skipped.
        if (before[i] == after[i] || static_cast<int>(i) < coveredUpTo) continue;
        const Field f = fieldAt(static_cast<int>(i));
        // The value is read from the after block at the field's start, not at the changed byte, so
        // a change in the low byte still shows the whole 16-bit value.
        const int value = f.width == 2 ? Be16(after, static_cast<std::size_t>(f.at)) : Byte(after, static_cast<std::size_t>(f.at));
        out.push_back(f.name + (f.hex ? Format(f.width == 2 ? " 0x%04X" : " 0x%02X", value) : Format(" %d", value)));
        coveredUpTo = f.at + f.width;
    }
    return out;
}

}  // namespace

std::vector<std::string> DescribeEqUserChanges(std::span<const uint8_t> before, std::span<const uint8_t> after) {
    return DescribeChanges(before, after, EqUserField);
}

std::vector<std::string> DescribeEqUser2Changes(std::span<const uint8_t> before, std::span<const uint8_t> after) {
    return DescribeChanges(before, after, EqUser2Field);
}

std::vector<std::string> DescribeEqUser3Changes(std::span<const uint8_t> before, std::span<const uint8_t> after) {
    return DescribeChanges(before, after, EqUser3Field);
}

std::string DescribeCommand(std::span<const uint8_t> p) {
    if (p.empty()) return "empty";
    switch (p[0]) {
        case 0x01: return Format("information query, sub-code %d", Byte(p, 1));
        case 0x0D: return Format("store current settings as preset %d", Byte(p, 1));
        case 0x0F:
            // A preset byte of 0xFF selects the current settings rather than a stored preset.
            return Byte(p, 2) == 0xFF ? Format("read EqUser, %d chunks, current settings", Byte(p, 1))
                                      : Format("read EqUser, %d chunks, preset %d", Byte(p, 1), Byte(p, 2));
        case 0x10: return Format("input source %d", Byte(p, 1));
        case 0x11: return Window("EqUser", p);
        case 0x12: return Format("name of preset %d ", Byte(p, 1)) + Name(p);
        case 0x13: return "read EqUser2";
        case 0x14: return "enter firmware-update mode";
        case 0x16: return Window("EqUser2", p);
        case 0x17: return "factory reset";
        case 0x18: return "send the whole preset memory";
        case 0x19: return Format("name of channel %d ", Byte(p, 1)) + Name(p);
        case 0x1A: return "read EqUser3";
        // The delete mask and restore block number are little-endian, unlike the big-endian window
        // offsets.
        case 0x1B: return Format("delete presets, mask 0x%04X", Le16(p, 1));
        case 0x1C: return Format("restore block %d", Le16(p, 1));
        case 0x1D: return Format("device options 0x%02X", Byte(p, 1));
        case 0x1E: return Window("EqUser3", p);
        // A 24-bit value, low byte first, from bytes 1..3.
        case 0x1F: return Format("power setting 0x%06X", Byte(p, 1) | (Byte(p, 2) << 8) | (Byte(p, 3) << 16));
        case 0x20: return Format("signal detect 0x%02X", Byte(p, 1));
        case 0xFC: return "begin firmware transfer";
        // Data bytes exclude the command byte and the two-byte block number.
        case 0xFD: return Format("firmware block %d, %d data bytes", Be16(p, 1), static_cast<int>(p.size()) - 3);
        case 0xFE: return Format("firmware checksum 0x%02X", Byte(p, 1));
        case 0xFF: return "firmware update finished";
        default: return Format("unknown command 0x%02X", p[0]);
    }
}

std::string DescribeReply(std::span<const uint8_t> p) {
    if (p.empty()) return "empty";
    // Chunk replies have a code byte and a chunk index before their data, hence the 2.
    const int data = static_cast<int>(p.size()) - 2;
    switch (p[0]) {
        case 0x01: return Format("device information, %d bytes", static_cast<int>(p.size()));
        case 0x04: return Format("EqUser chunk %d, %d bytes", Byte(p, 1), data);
        case 0x0A: return "preset stored";
        case 0x0D: return Format("name of preset %d ", Byte(p, 1)) + Name(p);
        case 0x0E: return Format("EqUser2 chunk %d, %d bytes", Byte(p, 1), data);
        case 0x0F: return Format("name of channel %d ", Byte(p, 1)) + Name(p);
        case 0x10: return "presets deleted";
        case 0x11: return Format("backup block %d", Le16(p, 1));
        case 0x12: return Format("restore block %d stored", Le16(p, 1));
        case 0x13: return Format("EqUser3 chunk %d, %d bytes", Byte(p, 1), data);
        case 0xFE: return "in firmware-update mode";
        case 0xFF:
            // A block number of 0xFFFF marks the end of the transfer rather than a request.
            return Be16(p, 1) == 0xFFFF ? std::string("firmware update complete")
                                        : Format("request firmware block %d", Be16(p, 1));
        default: return Format("reply 0x%02X", p[0]);
    }
}

std::string FormatFrameLine(std::string_view tag, std::string_view link, std::span<const uint8_t> bytes,
                            std::string_view meaning) {
    std::string line(tag);
    line += ' ';
    line += link;
    line += Format(" [%d]", static_cast<int>(bytes.size()));
    // At most 16 bytes are shown: a 20-byte frame prints " [20]", 16 hex pairs and " ..".
    const std::size_t shown = bytes.size() < 16 ? bytes.size() : 16;
    for (std::size_t i = 0; i < shown; ++i) line += Format(" %02X", bytes[i]);
    if (shown < bytes.size()) line += " ..";
    if (!meaning.empty()) {
        line += " | ";
        line += meaning;
    }
    return line;
}

}  // namespace kestra::emu
