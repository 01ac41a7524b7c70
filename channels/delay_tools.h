// What the main window does with the delay tools' results and its delay
// unit buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "channels/delay_calculator.h"
#include "channels/levels.h"
#include "model/model.h"

namespace kestra {

// WM_GROUPS_CHANGED: wParam 1 after the Delay Group dialog's OK (the unit
// buttons take the groups' colours), wParam 0 after Sub Setup's OK with the
// set in lParam's low 16 bits: the set's lowest member gives its level to
// the others, whatever the firmware, and every channel button shows the set.
struct GroupsChangedView {
    bool unitButtons = false;
    bool channelButtons = false;
    std::vector<LevelView> levels;
};
GroupsChangedView GroupsChanged(Model& m, uintptr_t wParam, intptr_t lParam);

// WM_DELAY_CALC_RESULT: the channel's delay (its previous value kept) and
// the distance kept for the next opening; neither beyond the last delay
// step. The channel whose box shows a new delay, or -1.
int DelayCalcResult(Model& m, Distances& kept, uintptr_t wParam, intptr_t lParam);

// A unit button: ms, cm, inches, ms again. The new unit; no delay changes.
int CycleDelayUnit(Model& m);

}  // namespace kestra
