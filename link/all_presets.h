// The whole-device backup (AllPresetsFile): the processor's preset memory as
// 32-byte blocks, written one decimal value per CR LF line after the format
// number 2 and the line count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestra {

constexpr size_t ALL_PRESETS_BLOCK_BYTES = 32;
constexpr int ALL_PRESETS_MAX_BLOCKS = 706;
constexpr size_t ALL_PRESETS_MAX_LINE = 49;  // units per line; one more makes a file unusable

// 522 blocks up to 191013, 678 up to 201006, 706 after.
int AllPresetsBlockTotal(int firmwareDate);
constexpr int AllPresetsLineCount(int blocks) { return 32 * blocks + 2; }

// Past this many bytes no backup file holds anything a restore reads: the
// longest file has 22594 lines of at most 49 units with CR and LF.
constexpr size_t ALL_PRESETS_FILE_MAX_BYTES =
    2 * static_cast<size_t>(AllPresetsLineCount(ALL_PRESETS_MAX_BLOCKS)) * (ALL_PRESETS_MAX_LINE + 2);

// The backup text for the given blocks (blocks.size() / 32 of them).
std::string BuildAllPresetsText(std::span<const uint8_t> memory);

// The file's bytes: the text as UTF-16LE units, no byte-order mark, then one
// NUL unit (2 x length + 2 bytes).
std::vector<uint8_t> AllPresetsFileBytes(const std::string& text);

// Reading rules of a backup file: UTF-16LE units up to the first NUL unit or
// the end of the bytes; a line ends at CR and the unit after the CR is skipped
// unlooked; text after the last CR is ignored; a unit counts by its low byte;
// a line's value is read like "%d" (blanks, sign, digits, rest ignored).
struct AllPresetsScan {
    std::vector<std::optional<long>> values;  // one per complete line; null: no number
    bool lineTooLong = false;                 // the scan stopped at a line of 50 or more units
};
AllPresetsScan ScanAllPresetsFile(std::span<const uint8_t> fileBytes, size_t maxLines);

// Block n of a backup file (lines 2 + 32n to 33 + 32n); null when the text
// ends before it, a line up to its end is too long, or a data line up to its
// end is not a value from 0 to 255.
std::optional<std::array<uint8_t, ALL_PRESETS_BLOCK_BYTES>> ReadAllPresetsBlock(std::span<const uint8_t> fileBytes,
                                                                               unsigned n);

// No more of a file than this can hold block n: lines up to its last, each
// at most 49 units with CR and LF.
size_t AllPresetsBytesForBlock(unsigned n);

}  // namespace kestra
