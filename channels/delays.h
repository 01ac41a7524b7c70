// What the main window does when a delay box is left or reports a change:
// the bridged partner follows, and (on firmware that moves them) the other
// members of the channel's delay group move by the same difference.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/model.h"

namespace kestra {

// Adds delta to the delay of every other member of the channel's delay
// group, each held within 0 .. maxDelay - 1. The members set, in channel order.
std::vector<int> MoveDelayGroup(Model& m, int channel, int delta);

// A delay box left with a typed text: the text the box shows now, and the
// partner that took the accepted delay (its box shows it anew).
struct DelayCommit {
    std::string text;
    std::optional<int> partner;
};
DelayCommit CommitDelayText(Model& m, int channel, const std::string& text);

// A delay box reported a change; focused is the channel whose box has the
// focus (-1 none). The channels whose delay was set, whose boxes show it anew.
std::vector<int> DelayChanged(Model& m, int focused);

}  // namespace kestra
