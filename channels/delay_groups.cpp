/*
 * Finds the lowest-numbered delay group whose mask contains the channel.
 */
#include "channels/delay_groups.h"

namespace kestra {

int FindDelayGroup(const Model& m, int channel)
{
    if (channel < 0 || channel >= CHANNEL_COUNT)
        return NO_DELAY_GROUP;
    for (int g = 0; g < CHANNEL_COUNT; ++g)
        if (m.delayGroups[g] & (1u << channel))
            return g;
    return NO_DELAY_GROUP;
}

}  // namespace kestra
