// Copying one just-edited equaliser or crossover value of the current channel
// to the channels that share its settings: its link group, else its bridged
// pair (the same precedence as a value dragged on the graph). Only that one
// value is written; the graph and the processor follow by their own timers.
#pragma once

#include "model/model.h"

namespace kestra {

void PropagateBandFreq(Model& m, int band);
void PropagateBandGain(Model& m, int band);
void PropagateBandQ(Model& m, int band);
void PropagateLowPassFreq(Model& m);
void PropagateHighPassFreq(Model& m);
// Any per-channel value of the crossover (a filter type or slope) held in `values`.
void PropagateChannelValue(Model& m, int (&values)[CHANNEL_COUNT]);

}  // namespace kestra
