/*
 * Keeps related channel delays in step: group members shift by the same difference, and bridged
 * partners copy the value. Every function returns which channels changed, so their boxes can be
 * redrawn.
 */
#include "channels/delays.h"

#include <algorithm>

#include "channels/delay_groups.h"
#include "channels/levels.h"
#include "model/delay_format.h"

namespace kestra {

std::vector<int> MoveDelayGroup(Model& m, int channel, int delta)
{
    std::vector<int> moved;
    const int g = FindDelayGroup(m, channel);
    // A channel in no group, or in an empty group, moves nothing.
    if (g == NO_DELAY_GROUP || m.delayGroups[g] == 0) return moved;
    // The largest step is maxDelay - 1: a member never lands beyond what a step can reach.
    const int last = std::max(m.maxDelay, 1) - 1;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        if (i == channel || !(m.delayGroups[g] & (1u << i))) continue;
        // The sum is done in long long before clamping, so a large delta cannot overflow. For
        // example, value 10 with delta -25 clamps to 0.
        const long long v = static_cast<long long>(m.delay[i].GetValue()) + delta;
        m.delay[i].SetValue(static_cast<int>(std::clamp<long long>(v, 0, last)));
        moved.push_back(i);
    }
    return moved;
}

DelayCommit CommitDelayText(Model& m, int channel, const std::string& text)
{
    DelayCommit r;
    r.text = text;
    // ParseDelay writes straight into the channel's stored value. On refusal, the box text is
    // replaced with the current value, formatted in the present unit.
    if (!ParseDelay(m.delay[channel].GetValuePtr(), r.text, m.delayUnit, m.maxDelay)) {
        FormatDelay(m.delay[channel].GetValue(), r.text, m.delayUnit);
        return r;
    }
    const int partner = PartnerOf(channel);
    // The partner is reported only when it actually had to change.
    if (IsBridged(m, channel) && m.delay[partner].GetValue() != m.delay[channel].GetValue()) {
        m.delay[partner].SetValue(m.delay[channel].GetValue());
        r.partner = partner;
    }
    return r;
}

std::vector<int> DelayChanged(Model& m, int focused)
{
    std::vector<int> set;
    if (focused >= 0 && focused < CHANNEL_COUNT && m.firmwareDate > FIRMWARE_GANGS_AFTER) {
        // The shift is the focused channel's change since its previous value; group moves happen
        // only on firmware newer than FIRMWARE_GANGS_AFTER.
        const int delta = m.delay[focused].GetValue() - m.delay[focused].GetPrevValue();
        if (delta != 0) set = MoveDelayGroup(m, focused, delta);
    }
    for (int pair = 0; pair < PAIR_COUNT; ++pair) {
        const int first = 2 * pair;
        const int second = first + 1;
        // Only bridged pairs that contain the focused channel and disagree are synced. The partner
        // is added once, even if the group move already set it.
        if (m.bridgeMode[pair] != BRIDGE_BASIS_FIRST || m.delay[first].GetValue() == m.delay[second].GetValue())
            continue;
        if (focused != first && focused != second) continue;
        const int other = focused == first ? second : first;
        m.delay[other].SetValue(m.delay[focused].GetValue());
        if (std::find(set.begin(), set.end(), other) == set.end()) set.push_back(other);
    }
    return set;
}

}  // namespace kestra
