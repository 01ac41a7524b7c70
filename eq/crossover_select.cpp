/*
 * Stores a crossover combo's choice, the type or slope of the high or low pass, for the current
 * channel. It then copies it to linked channels and redraws the graph. The combo and the graph's
 * filter handle are both found from the setting.
 */
#include "eq/crossover_select.h"

#include <algorithm>

#include "eq/propagate.h"
#include "res/resource.h"

namespace kestra {

namespace {

int (&SettingArray(Model& m, CrossoverSetting setting))[CHANNEL_COUNT]
{
    // LOW_PASS_SLOPE and any value outside the enum both give lpfSlope.
    switch (setting) {
    case HIGH_PASS_TYPE: return m.hpfType;
    case HIGH_PASS_SLOPE: return m.hpfSlope;
    case LOW_PASS_TYPE: return m.lpfType;
    case LOW_PASS_SLOPE: break;
    }
    return m.lpfSlope;
}

bool IsType(CrossoverSetting setting) { return setting == HIGH_PASS_TYPE || setting == LOW_PASS_TYPE; }

}  // namespace

int CrossoverComboId(CrossoverSetting setting)
{
    // The setting is clamped so the index stays within CROSSOVER_COMBO_IDS.
    return CROSSOVER_COMBO_IDS[static_cast<size_t>(std::clamp(static_cast<int>(setting), 0, CROSSOVER_SETTING_COUNT - 1))];
}

int CrossoverFilterHandle(CrossoverSetting setting)
{
    return setting == HIGH_PASS_TYPE || setting == HIGH_PASS_SLOPE ? 0 : 1;
}

bool StoreCrossoverSetting(Model& m, CrossoverSetting setting, int index)
{
    // Types accept 0 through FILTER_LINKWITZ_RILEY and slopes 0 through SLOPE_OFF. Anything else
    // returns false with the model untouched.
    const int last = IsType(setting) ? int{FILTER_LINKWITZ_RILEY} : int{SLOPE_OFF};
    if (index < 0 || index > last) return false;
    const int cur = std::clamp(m.currentChannel, 0, CHANNEL_COUNT - 1);
    int(&values)[CHANNEL_COUNT] = SettingArray(m, setting);
    values[cur] = index;
    PropagateChannelValue(m, values);
    return true;
}

void ShowCrossoverChange(const Model& m, GraphView& graph, CrossoverSetting setting)
{
    const int cur = std::clamp(m.currentChannel, 0, CHANNEL_COUNT - 1);
    // All channels' curves are set first, then the handle is selected. The current channel's
    // crossover goes last with true.
    graph.SetAllCrossovers(m.hpfFreq, m.lpfFreq, m.hpfSlope, m.lpfSlope, m.hpfType, m.lpfType);
    graph.SelectFilterHandle(CrossoverFilterHandle(setting), false);
    graph.SetCrossover(m.hpfFreq[cur], m.lpfFreq[cur], m.hpfSlope[cur], m.lpfSlope[cur], m.hpfType[cur],
                       m.lpfType[cur], true);
}

}  // namespace kestra
