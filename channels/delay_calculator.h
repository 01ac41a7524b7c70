// The delay calculator: each channel's distance to the listening place, in
// delay steps, and the delays that make every speaker's sound arrive at once.
#pragma once

#include <array>
#include <cstdint>

#include "channels/delay_group_editor.h"

namespace kestra {

using Distances = std::array<int, CHANNEL_COUNT>;

// One WM_DELAY_CALC_RESULT: wParam the channel, lParam the distance in the
// high 16 bits and the delay in the low 16.
struct DelayCalcMessage {
    unsigned wParam = 0;
    uint32_t lParam = 0;
    bool operator==(const DelayCalcMessage&) const = default;
};
using DelayCalcMessages = std::array<DelayCalcMessage, CHANNEL_COUNT>;

class DelayCalculator {
public:
    explicit DelayCalculator(const ChannelNames& names) : m_channelNames(names) {}

    // The distances of the last calculation, handed in before the dialog runs.
    void SetDistances(const Distances& distances) { m_distances = distances; }
    // The kept distances within 0 .. maxDelay - 1: a distance kept while the
    // processor had more delay steps would otherwise give a delay it cannot take.
    const Distances& DistancesFor(int maxDelay);
    // Reset: every distance 0; the boxes take these, then the calculation runs.
    const Distances& Reset();

    Distances m_distances{};
    ChannelNames m_channelNames;
};

// The farthest channel (the first of equal ones) gets no delay, every other
// the difference; all sixteen, the ones the device lacks too.
DelayCalcMessages CalculateDelays(const Distances& distances);

// Whether the device type has the channel's distance box and label.
bool CalcChannelShown(int deviceType, int channel);
// The unit label's string: "Unit: ms", "Unit:cm" or "Unit: In".
int CalcUnitString(int delayUnit);

}  // namespace kestra
