// The routing every output starts with when a machine model is chosen, and
// which input source lights each routing label.
#pragma once

#include "model/model.h"

namespace kestra {

// Writes the default routing word of all 16 outputs for m.deviceType: each
// high-level input of the type feeds one output in order, odd inputs with the
// left set (AUX1, optical L, Bluetooth L), even ones with the right set, then
// Hi.1 again for the outputs left; outputs beyond the type's count get 0. A
// type outside 0..4 takes the 12-output table. Nothing else changes.
void SetDefaultRouting(Model& m);

// The input source whose selection lights a routing label of the main window
// (bit 0 of labelMode: the Hi.1-Hi.6 labels read as Low Level; bit 1: the
// optical pair reads as Coaxial); 9 for any other id, AUX3 and AUX4 included.
int GetRoutingLabelSource(int controlId, int labelMode);

}  // namespace kestra
