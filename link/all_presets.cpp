#include "link/all_presets.h"

#include <algorithm>
#include <cstdio>

namespace kestra {

int AllPresetsBlockTotal(int firmwareDate) {
    if (firmwareDate < 191014) return 522;
    if (firmwareDate <= 201006) return 678;
    return 706;
}

std::string BuildAllPresetsText(std::span<const uint8_t> memory) {
    const int blocks = static_cast<int>(memory.size() / ALL_PRESETS_BLOCK_BYTES);
    std::string text = "2\r\n" + std::to_string(AllPresetsLineCount(blocks)) + "\r\n";
    text.reserve(text.size() + memory.size() * 5);
    char line[8];
    for (uint8_t b : memory) {
        const int n = std::snprintf(line, sizeof line, "%d\r\n", b);
        text.append(line, static_cast<size_t>(n));
    }
    return text;
}

std::vector<uint8_t> AllPresetsFileBytes(const std::string& text) {
    std::vector<uint8_t> out;
    out.reserve(2 * text.size() + 2);
    for (char c : text) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
    out.insert(out.end(), {0, 0});
    return out;
}

namespace {

// "%d" on one line: leading blanks, an optional sign, digits; the rest is
// ignored. Values beyond any byte are clamped, which keeps them out of range.
std::optional<long> ParseLineValue(const char* s, size_t len) {
    size_t i = 0;
    while (i < len && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= len || s[i] < '0' || s[i] > '9') return std::nullopt;
    long v = 0;
    for (; i < len && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(v * 10 + (s[i] - '0'), 1000000L);
    return negative ? -v : v;
}

}  // namespace

namespace {

// Calls line(index, value) for each complete line up to maxLines, in order;
// false when the scan stopped at a line of 50 or more units. Allocates
// nothing: a restore scans the file again for every block it sends.
template <class Line>
bool ScanLines(std::span<const uint8_t> bytes, size_t maxLines, Line&& line)
{
    char text[ALL_PRESETS_MAX_LINE];
    size_t len = 0, lines = 0;
    bool skipNext = false;
    for (size_t i = 0; i + 1 < bytes.size() && lines < maxLines; i += 2) {
        const uint16_t unit = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) break;
        if (skipNext) {  // the LF after a CR, whatever it holds
            skipNext = false;
            continue;
        }
        const char c = static_cast<char>(unit & 0xFF);
        if (c == '\r') {
            line(lines++, ParseLineValue(text, len));
            len = 0;
            skipNext = true;
            continue;
        }
        if (len == ALL_PRESETS_MAX_LINE) return false;
        text[len++] = c;
    }
    return true;
}

}  // namespace

AllPresetsScan ScanAllPresetsFile(std::span<const uint8_t> bytes, size_t maxLines) {
    AllPresetsScan scan;
    scan.lineTooLong = !ScanLines(bytes, maxLines, [&](size_t, std::optional<long> v) { scan.values.push_back(v); });
    return scan;
}

std::optional<std::array<uint8_t, ALL_PRESETS_BLOCK_BYTES>> ReadAllPresetsBlock(std::span<const uint8_t> fileBytes,
                                                                               unsigned n) {
    const size_t first = 2 + ALL_PRESETS_BLOCK_BYTES * n;
    std::array<uint8_t, ALL_PRESETS_BLOCK_BYTES> block{};
    size_t lines = 0;
    bool valuesFit = true;
    ScanLines(fileBytes, first + ALL_PRESETS_BLOCK_BYTES, [&](size_t index, std::optional<long> v) {
        lines = index + 1;
        if (index < 2) return;
        if (!v || *v < 0 || *v > 255) valuesFit = false;
        else if (index >= first) block[index - first] = static_cast<uint8_t>(*v);
    });
    if (lines < first + ALL_PRESETS_BLOCK_BYTES || !valuesFit) return std::nullopt;
    return block;
}

size_t AllPresetsBytesForBlock(unsigned n) {
    return 2 * (2 + ALL_PRESETS_BLOCK_BYTES * (static_cast<size_t>(n) + 1)) * (ALL_PRESETS_MAX_LINE + 2);
}

}  // namespace kestra
