/*
 * Keeps the calculator's distances within the processor's range and turns them into one result
 * message per channel, with the label checks the dialog needs.
 */
#include "channels/delay_calculator.h"

#include <algorithm>

#include "res/resource.h"
#include "view/layout.h"

namespace kestra {

const Distances& DelayCalculator::DistancesFor(int maxDelay)
{
    // A maxDelay of 0 or less still gives 0 as the top, so every distance becomes 0.
    const int last = std::max(maxDelay, 1) - 1;
    for (int& d : m_distances) d = std::clamp(d, 0, last);
    return m_distances;
}

const Distances& DelayCalculator::Reset()
{
    m_distances.fill(0);
    return m_distances;
}

DelayCalcMessages CalculateDelays(const Distances& d)
{
    size_t far = 0;
    for (size_t i = 1; i < d.size(); ++i)
        if (d[i] > d[far]) far = i;
    DelayCalcMessages out{};
    for (size_t i = 0; i < d.size(); ++i) {
        // Farthest 10, this channel 4: delay 6, lParam (4 << 16) | 6.
        const uint32_t delay = static_cast<uint32_t>(d[far] - d[i]) & 0xFFFF;
        out[i] = {static_cast<unsigned>(i), (static_cast<uint32_t>(d[i]) & 0xFFFF) << 16 | delay};
    }
    return out;
}

bool CalcChannelShown(int deviceType, int channel)
{
    return channel >= 0 && channel < ChannelCount(deviceType);
}

int CalcUnitString(int delayUnit)
{
    switch (delayUnit) {
    case DELAY_UNIT_CM: return IDS_CALC_UNIT_CM;
    case DELAY_UNIT_INCH: return IDS_CALC_UNIT_INCH;
    default: return IDS_CALC_UNIT_MS;
    }
}

}  // namespace kestra
