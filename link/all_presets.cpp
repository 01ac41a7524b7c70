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

AllPresetsScan ScanAllPresetsFile(std::span<const uint8_t> bytes, size_t maxLines) {
    AllPresetsScan scan;
    char line[ALL_PRESETS_MAX_LINE];
    size_t len = 0;
    bool skipNext = false;
    for (size_t i = 0; i + 1 < bytes.size() && scan.values.size() < maxLines; i += 2) {
        const uint16_t unit = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) break;
        if (skipNext) {  // the LF after a CR, whatever it holds
            skipNext = false;
            continue;
        }
        const char c = static_cast<char>(unit & 0xFF);
        if (c == '\r') {
            scan.values.push_back(ParseLineValue(line, len));
            len = 0;
            skipNext = true;
            continue;
        }
        if (len == ALL_PRESETS_MAX_LINE) {
            scan.lineTooLong = true;
            break;
        }
        line[len++] = c;
    }
    return scan;
}

std::optional<std::array<uint8_t, ALL_PRESETS_BLOCK_BYTES>> ReadAllPresetsBlock(std::span<const uint8_t> fileBytes,
                                                                               unsigned n) {
    const size_t first = 2 + ALL_PRESETS_BLOCK_BYTES * n;
    const AllPresetsScan scan = ScanAllPresetsFile(fileBytes, first + ALL_PRESETS_BLOCK_BYTES);
    if (scan.values.size() < first + ALL_PRESETS_BLOCK_BYTES) return std::nullopt;
    std::array<uint8_t, ALL_PRESETS_BLOCK_BYTES> block{};
    for (size_t line = 2; line < scan.values.size(); ++line) {
        const auto& v = scan.values[line];
        if (!v || *v < 0 || *v > 255) return std::nullopt;
        if (line >= first) block[line - first] = static_cast<uint8_t>(*v);
    }
    return block;
}

}  // namespace kestra
