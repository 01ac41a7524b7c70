/*
 * Copies one value of the current channel into every channel that GraphTargetChannels names for
 * it. CopyBand handles the per-band arrays and CopyChannel the per-channel ones; each public
 * function only picks the array, so the target rule is kept in one place.
 */
#include "eq/propagate.h"

#include "link/sync_graph.h"

namespace kestra {

namespace {

template <typename T>
void CopyBand(Model& m, T (&values)[CHANNEL_COUNT][BAND_COUNT], int band)
{
    const int cur = m.currentChannel;
    // The reference-to-array parameter fixes both dimensions, so only full channel-by-band tables
    // can be passed.
    for (int c : GraphTargetChannels(m, cur)) values[c][band] = values[cur][band];
}

void CopyChannel(Model& m, int (&values)[CHANNEL_COUNT])
{
    const int cur = m.currentChannel;
    for (int c : GraphTargetChannels(m, cur)) values[c] = values[cur];
}

}  // namespace

void PropagateBandFreq(Model& m, int band) { CopyBand(m, m.eqFreq, band); }
void PropagateBandGain(Model& m, int band) { CopyBand(m, m.eqGain, band); }
// The targets keep their own step positions: an arrow step there starts from it.
void PropagateBandQ(Model& m, int band) { CopyBand(m, m.eqQ, band); }
void PropagateLowPassFreq(Model& m) { CopyChannel(m, m.lpfFreq); }
void PropagateHighPassFreq(Model& m) { CopyChannel(m, m.hpfFreq); }
void PropagateChannelValue(Model& m, int (&values)[CHANNEL_COUNT]) { CopyChannel(m, values); }

}  // namespace kestra
