// Delay groups: sets of channels whose delays move together.
#pragma once

#include "model/model.h"

namespace kestra {

constexpr int NO_DELAY_GROUP = 16;

// The first group (0..15) whose mask holds the channel, or NO_DELAY_GROUP; a
// channel outside 0..15 is in no group.
int FindDelayGroup(const Model& m, int channel);

}  // namespace kestra
