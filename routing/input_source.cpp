/*
 * Translates between InputSource values, the items of the source combo box and the string ids of
 * source names, and decides whether a click on the high-level mix-in switch takes effect for the
 * playing source.
 */
#include "routing/input_source.h"

#include <array>
#include <cstddef>

#include "res/resource.h"

namespace kestra {

namespace {

// Indexed by combo item: items 0..5 read High Level, AUX, Bluetooth, Optical, Low Level, Coaxial.
constexpr std::array<int, 6> SOURCE_OF_ITEM = {SOURCE_HIGH_LEVEL, SOURCE_AUX,      SOURCE_BLUETOOTH,
                                               SOURCE_OPTICAL,    SOURCE_LOW_LEVEL, SOURCE_COAXIAL};

// Indexed by source - 1, so it covers sources 1..8, and SOURCE_NONE falls outside.
constexpr std::array<int, 8> SOURCE_NAMES = {IDS_SRC_HIGH_LEVEL,     IDS_SRC_AUX,       IDS_SRC_BLUETOOTH,
                                             IDS_SRC_ANALOG_BT_AUX2, IDS_SRC_OPTICAL,   IDS_SRC_AUX1_AUX2,
                                             IDS_SRC_LOW_LEVEL,      IDS_SRC_COAXIAL};

}  // namespace

int InputSourceNameId(int source)
{
    if (source < 1 || source > static_cast<int>(SOURCE_NAMES.size())) return IDS_SRC_INVALID;
    return SOURCE_NAMES[static_cast<std::size_t>(source - 1)];
}

int InputSourceOfComboItem(int index)
{
    if (index < 0 || index >= static_cast<int>(SOURCE_OF_ITEM.size())) return 0;
    return SOURCE_OF_ITEM[static_cast<std::size_t>(index)];
}

int ComboItemOfInputSource(int source, int deviceType)
{
    // The inverse of SOURCE_OF_ITEM. High Level, AUX and Bluetooth map to source - 1 (items 0..2).
    // On the 16-output type, Low Level and Coaxial give 6 and 7.
    if (source == SOURCE_OPTICAL) return 3;
    // The 16-output list ends at Optical, so Low Level and Coaxial fall past it.
    if (deviceType != DEVICE_16CH && source == SOURCE_LOW_LEVEL) return 4;
    if (deviceType != DEVICE_16CH && source == SOURCE_COAXIAL) return 5;
    return source - 1;
}

bool HighMixSwitchShown(int source, int deviceType) { return !(deviceType == DEVICE_6CH && source == SOURCE_AUX); }

bool ToggleHighMix(Model& m, int source)
{
    if (HighMixSwitchFrozen(source)) return false;
    // Any stored value other than 1, not just 0, becomes 1.
    m.highMixOn = m.highMixOn == 1 ? 0 : 1;
    return true;
}

}  // namespace kestra
