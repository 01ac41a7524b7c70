/*
 * Reads, writes and formats the level of one input in one output by turning the input's single-bit
 * mask into its mixLevel slot, so every caller indexes the table the same way.
 */
#include "routing/mix_levels.h"

#include "routing/mix_slot.h"

namespace kestra {

int GetMixLevel(const Model& m, int output, uint32_t mask)
{
    return m.mixLevel[output][MixSlotFromInputMask(mask)];
}

void SetMixLevel(Model& m, int output, uint32_t mask, int level)
{
    m.mixLevel[output][MixSlotFromInputMask(mask)] = level;
}

std::string FormatMixLevel(const Model& m, int output, uint32_t mask)
{
    // Unsigned, so a negative level falls outside 0..60 as well.
    const unsigned level = static_cast<unsigned>(GetMixLevel(m, output, mask));
    if (level == 0) return "0dB";
    // For a level of 12 this appends "12" and then "dB" to "-", giving "-12dB".
    if (level <= 60) return std::string(1, '-').append(std::to_string(level)).append("dB");
    return {};
}

}  // namespace kestra
