/*
 * Restores the start-up sound settings of the model and clears the group settings. Neither
 * function sends anything or touches the block copies.
 */
#include "model/defaults.h"

#include <algorithm>

namespace kestra {

void ResetAllParameters(Model& m)
{
    for (DelayHolder& d : m.delay) d.SetValue(0);
    m.currentChannel = 0;
    std::fill(std::begin(m.channelGain), std::end(m.channelGain), 0);
    std::fill(std::begin(m.mutedGain), std::end(m.mutedGain), 0);
    m.phaseMask = 0;
    m.muteMask = 0;
    m.masterVolume = 0;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        for (int b = 0; b < BAND_COUNT; ++b) {
            m.eqGain[c][b] = m.graphEqGain[c][b] = m.eqGainBackup[c][b] = DEFAULT_BAND_GAIN;
            m.eqFreq[c][b] = m.graphEqFreq[c][b] = ISO_BAND_FREQS[b];
            m.eqQ[c][b] = m.graphEqQ[c][b] = DEFAULT_BAND_Q;
            m.eqQIndex[c][b] = DEFAULT_BAND_Q_INDEX;
        }
        // Every channel starts flat: band gains at 150, ISO centre frequencies, Q 4.32, both
        // slopes off, high-pass at 20 and low-pass at 20000.
        m.hpfSlope[c] = m.lpfSlope[c] = SLOPE_OFF;
        m.hpfType[c] = m.lpfType[c] = FILTER_BUTTERWORTH;
        m.hpfFreq[c] = m.graphHpfFreq[c] = 20;
        m.lpfFreq[c] = m.graphLpfFreq[c] = 20000;
    }
}

void ClearGroupSettings(Model& m)
{
    m.eqUser3Valid = 0;
    m.eqUser3Reserved = 0;
    m.subSetupMask = 0;
    std::fill(std::begin(m.delayGroups), std::end(m.delayGroups), uint16_t{0});
}

}  // namespace kestra
