// Start-up defaults of the parameter model and the clearing of the group settings.
#pragma once

#include "model/model.h"

namespace kestra {

// Writes the start-up defaults of the sound settings (delays, levels, mutes,
// phases, master, equalisers, filters and their graph shadows) and selects CH1.
// Routing, mixing, links, bridges, groups, overlay, units and the device
// identity are kept. The caller refreshes the window afterwards.
void ResetAllParameters(Model& m);

// Forgets the Sub Setup set, the delay groups and the reserved EqUser3 word, and
// marks EqUser3 as not yet read back, so it is neither packed nor compared
// until the processor's copy has arrived.
void ClearGroupSettings(Model& m);

}  // namespace kestra
