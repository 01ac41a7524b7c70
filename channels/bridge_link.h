// Pair bridging and link groups: the two ways channels come to share their
// settings. Switching a pair on or letting a free channel join a group asks
// the user first; the window asks the question these name and hands the
// answer back to the toggle.
#pragma once

#include <optional>

#include "channels/strip.h"
#include "eq/eq_view.h"
#include "model/model.h"

namespace kestra {

// The question before a click on pair p's bridge button: none when the
// click switches the pair off.
std::optional<StripQuestion> BridgeQuestion(const Model& m, int pair);
// Pair p's bridge button (or its hidden box): off when on; on after Yes,
// the first channel copied to the second and made current.
EqView ToggleBridge(Model& m, int pair, Answer answer);
// The hidden box 1199 chose an entry: stored, nothing else.
int SelectQuadBridge(Model& m, int selection);

// The question before a click on a link button: none when the channel
// leaves or dissolves a group, or forms a group of one.
std::optional<StripQuestion> LinkQuestion(const Model& m, unsigned channelBit);
// A click on the link button of the channel of this bit.
EqView ToggleLinkMember(Model& m, unsigned channelBit, Answer answer);
// Every member of group g but its leader takes the leader's equaliser and
// crossover; the graph is refreshed once per member.
EqView CopyLeaderSettings(Model& m, int group);

}  // namespace kestra
