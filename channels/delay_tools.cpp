/*
 * Applies delay-tool results and unit cycling to the model and reports what the main window must
 * redraw.
 */
#include "channels/delay_tools.h"

#include <algorithm>

namespace kestra {

GroupsChangedView GroupsChanged(Model& m, uintptr_t wParam, intptr_t lParam)
{
    GroupsChangedView v;
    // Any wParam other than 0 or 1 returns an empty view.
    if (wParam == 1) {
        v.unitButtons = true;
    } else if (wParam == 0) {
        m.subSetupMask = static_cast<uint16_t>(static_cast<uintptr_t>(lParam) & 0xFFFF);
        // Channels are visited in ascending order. The set's lowest member copies its gain to the
        // others first, and later members already match, so they copy nothing.
        for (int c = 0; c < CHANNEL_COUNT; ++c) {
            std::vector<LevelView> moved = CopyGainToSubSetup(m, c);
            v.levels.insert(v.levels.end(), moved.begin(), moved.end());
        }
        v.channelButtons = true;
    }
    return v;
}

int DelayCalcResult(Model& m, Distances& kept, uintptr_t wParam, intptr_t lParam)
{
    if (wParam >= static_cast<uintptr_t>(CHANNEL_COUNT)) return -1;
    const int c = static_cast<int>(wParam);
    // The low 16 bits carry the delay step and the high 16 bits the distance. Both are capped at
    // last, which is 0 when maxDelay is below 1.
    const uint32_t bits = static_cast<uint32_t>(lParam);
    const int last = std::max(m.maxDelay, 1) - 1;
    m.delay[c].SetValue(std::min(static_cast<int>(bits & 0xFFFF), last));
    kept[static_cast<size_t>(c)] = std::min(static_cast<int>(bits >> 16), last);
    return c;
}

int CycleDelayUnit(Model& m)
{
    m.delayUnit = m.delayUnit == DELAY_UNIT_MS ? DELAY_UNIT_CM : m.delayUnit == DELAY_UNIT_CM ? DELAY_UNIT_INCH
                                                                                             : DELAY_UNIT_MS;
    return m.delayUnit;
}

}  // namespace kestra
