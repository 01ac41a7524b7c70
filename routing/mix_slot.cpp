#include "routing/mix_slot.h"

#include <array>
#include <cstddef>

namespace kestra {

namespace {

// Slot of each InputChannel 0..19; -1 where the input has no level.
constexpr std::array<int, 20> SLOT_OF_INPUT = {0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 14, 15, 6, 7, -1, -1, 16, 17, 18, 19};

}  // namespace

int MixSlotFromInputMask(uint32_t mask)
{
    if (mask == 0 || (mask & (mask - 1)) != 0) return 0;
    for (std::size_t input = 0; input < SLOT_OF_INPUT.size(); ++input)
        if (mask == (1u << input)) return SLOT_OF_INPUT[input] < 0 ? 0 : SLOT_OF_INPUT[input];
    return 0;
}

}  // namespace kestra
