// The source the processor plays, as the source combo box offers it, and the
// high-level mix-in switch that only other sources may use.
#pragma once

#include <cstdint>

#include "model/model.h"

namespace kestra {

enum InputSource : int {
    SOURCE_HIGH_LEVEL = 1,
    SOURCE_AUX = 2,
    SOURCE_BLUETOOTH = 3,
    SOURCE_ANALOG_BT_AUX2 = 4,
    SOURCE_OPTICAL = 5,
    SOURCE_AUX1_AUX2 = 6,
    SOURCE_LOW_LEVEL = 7,
    SOURCE_COAXIAL = 8,
    SOURCE_NONE = 9,
};

// The source of an item of the source combo box, the same for every device
// type as far as its list reaches; 0 for an index outside the list of six
// (no selection included), which chooses nothing.
int InputSourceOfComboItem(int index);

// The string id of a source's name in the source caption ("Invalid" outside 1..8).
int InputSourceNameId(int source);

// The item that shows a source; an index beyond the device's list (or
// negative) means no item.
int ComboItemOfInputSource(int source, int deviceType);

// The six-output model mixes nothing into AUX, so its switch and caption go
// away while AUX plays.
bool HighMixSwitchShown(int source, int deviceType);

// While High Level or Low Level plays, the switch is frozen: its state stays
// and is still sent, but a click changes nothing.
constexpr bool HighMixSwitchFrozen(int source) { return source == SOURCE_HIGH_LEVEL || source == SOURCE_LOW_LEVEL; }

// A click on the switch or its caption with this source: flips highMixOn
// unless frozen. Returns whether it changed.
bool ToggleHighMix(Model& m, int source);

}  // namespace kestra
