// The one translation between an input's bit in the routing word and the
// slot of its level in a row of mixLevel (the processor's storage order).
#pragma once

#include <cstdint>

namespace kestra {

// The MixSlot of an InputMask (1 << InputChannel). Every other value, 0, a
// value with more than one bit, AUX3 and AUX4 (no level of their own), gives
// 0, the slot of high-level input 1.
int MixSlotFromInputMask(uint32_t mask);

}  // namespace kestra
