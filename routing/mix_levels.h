// The inputs in routing-bit order, and the one way every other part reads,
// writes and shows the level of an input in an output.
#pragma once

#include <cstdint>
#include <string>

#include "model/model.h"

namespace kestra {

// InputChannel: the bit of an input in a routing word, and the second index
// of every control-id table of the grid and the mix-level dialog.
enum InputChannel : int {
    IN_HI1 = 0,
    IN_HI2 = 1,
    IN_HI3 = 2,
    IN_HI4 = 3,
    IN_HI5 = 4,
    IN_HI6 = 5,
    IN_AUX1 = 6,
    IN_AUX2 = 7,
    IN_OPT_L = 8,
    IN_OPT_R = 9,
    IN_BT_L = 10,
    IN_BT_R = 11,
    IN_HI7 = 12,
    IN_HI8 = 13,
    IN_AUX3 = 14,
    IN_AUX4 = 15,
    IN_HI9 = 16,
    IN_HI10 = 17,
    IN_HI11 = 18,
    IN_HI12 = 19,
};

// The InputMask that names one input.
constexpr uint32_t InputMaskOf(int input) { return 1u << input; }

// The attenuation in dB of the input named by mask in output (0..15, which the
// callers guarantee). A mask naming no levelled input reads Hi.1's slot.
int GetMixLevel(const Model& m, int output, uint32_t mask);

// Stores level as given (callers pass 0..60); nothing else changes, the
// bridged partner, the controls and the processor included.
void SetMixLevel(Model& m, int output, uint32_t mask, int level);

// "0dB" for 0, "-NdB" for 1..60 (60 stays "-60dB", never "OFF"), and an empty
// text for anything else, a negative value or a read-back byte above 60.
std::string FormatMixLevel(const Model& m, int output, uint32_t mask);

}  // namespace kestra
