// Whether a backup file may be restored: the whole file is checked before
// block 0 goes out, so a file the processor could only take in part is
// refused before anything of it is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/all_presets.h"

namespace kestra {

struct AllPresetsCheck {
    bool accepted = false;
    int blocks = 0;  // the file's block count, N of its line count 32 x N + 2
};

// Line 0 must hold 2 and line 1 a line count the processor's firmware takes
// (16706 before 191014, 21698 or 22594 from then on); then all 32 x N data
// lines the count declares must be there, each a value from 0 to 255 on a
// line of at most 49 units. Lines after them are not read.
AllPresetsCheck CheckAllPresetsFile(std::span<const uint8_t> fileBytes, int firmwareDate);

}  // namespace kestra
