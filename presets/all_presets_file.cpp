/*
 * Decides whether a backup file may be restored. A two-line scan reads the header, its line count
 * picks a block count the firmware date allows, and a full scan then checks every data value.
 */
#include "presets/all_presets_file.h"

#include <algorithm>

namespace kestra {

namespace {

int BlocksOfLineCount(long lines, int firmwareDate)
{
    const int allowed[] = {522, 678, 706};
    for (int blocks : allowed) {
        if (AllPresetsLineCount(blocks) != lines) continue;
        const bool older = firmwareDate < 191014;
        // 522 blocks pass only before firmware 191014, while 678 and 706 pass only from it on; for
        // example, 706 with date 190101 gives 0.
        return (blocks == 522) == older ? blocks : 0;
    }
    return 0;
}

}  // namespace

AllPresetsCheck CheckAllPresetsFile(std::span<const uint8_t> fileBytes, int firmwareDate)
{
    const auto bytes = fileBytes.first(std::min(fileBytes.size(), ALL_PRESETS_FILE_MAX_BYTES));
    const AllPresetsScan header = ScanAllPresetsFile(bytes, 2);
    if (header.values.size() < 2 || header.values[0] != 2L || !header.values[1]) return {};
    const int blocks = BlocksOfLineCount(*header.values[1], firmwareDate);
    if (blocks == 0) return {};
    const size_t lines = static_cast<size_t>(AllPresetsLineCount(blocks));
    const AllPresetsScan scan = ScanAllPresetsFile(bytes, lines);
    if (scan.values.size() < lines) return {};
    const bool valuesFit = std::all_of(scan.values.begin() + 2, scan.values.end(),
                                       [](const std::optional<long>& v) { return v && *v >= 0 && *v <= 255; });
    return valuesFit ? AllPresetsCheck{true, blocks} : AllPresetsCheck{};
}

}  // namespace kestra
