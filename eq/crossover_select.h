// The crossover type and slope boxes: a chosen item is the stored code, for
// the current channel and every channel that shares its settings, and the
// graph is handed the change itself (its timer compares frequencies only).
#pragma once

#include <array>

#include "link/sync_graph.h"
#include "model/model.h"

namespace kestra {

// Also the wParam of WM_FILTER_SETUP_CHANGED.
enum CrossoverSetting : int {
    HIGH_PASS_TYPE = 0,
    HIGH_PASS_SLOPE = 1,
    LOW_PASS_TYPE = 2,
    LOW_PASS_SLOPE = 3,
};
constexpr int CROSSOVER_SETTING_COUNT = 4;

// The main window's box of each setting, in setting order.
inline constexpr std::array<int, CROSSOVER_SETTING_COUNT> CROSSOVER_COMBO_IDS = {1054, 1056, 1055, 1057};

// The combo box of the main window that holds the setting.
int CrossoverComboId(CrossoverSetting setting);
// 0 for the high-pass settings, 1 for the low-pass ones: the graph's marker.
int CrossoverFilterHandle(CrossoverSetting setting);

// Stores item `index` of the setting's box for the current channel and copies
// it to its link group, else its bridged partner. An index that is no item of
// the box (none selected) stores nothing and answers false.
bool StoreCrossoverSetting(Model& m, CrossoverSetting setting, int index);

// Hands all channels' filters and the current channel's to the graph, with
// the changed filter's marker selected, and redraws it.
void ShowCrossoverChange(const Model& m, GraphView& graph, CrossoverSetting setting);

}  // namespace kestra
