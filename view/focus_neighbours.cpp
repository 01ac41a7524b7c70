/*
 * Maps the box holding the focus and a key to the box that should get it next, or to nothing when
 * the key is not one the row handles. The equaliser uses a wrapping step within its row plus a
 * fixed page table, the crossover toggles between its two boxes, and the channel rows wrap over
 * the count their device type shows.
 */
#include "view/focus_neighbours.h"

#include <array>

#include "model/keys.h"
#include "model/model.h"

namespace kestra {

namespace {

struct PageStep {
    BoxRow from;
    BoxRow down;
    BoxRow up;
};
// From the gain row, Page Down goes to frequency and Page Up to Q, in the same band.
constexpr std::array<PageStep, 3> PAGE_STEPS = {{
    {BoxRow::BandGain, BoxRow::BandFreq, BoxRow::BandQ},
    {BoxRow::BandFreq, BoxRow::BandQ, BoxRow::BandGain},
    {BoxRow::BandQ, BoxRow::BandGain, BoxRow::BandFreq},
}};

// Outputs per DeviceType in its numeric order.
constexpr std::array<int, 5> CHANNELS_OF_TYPE = {6, 8, 12, 10, 16};

// Right past the last index wraps to 0; Left from 0, or from any index at or above count, goes to
// count - 1. With count 8, Left from 9 gives 7.
std::optional<BoxRef> InRow(BoxRef from, int key, int count)
{
    if (key == VKEY_RIGHT) return BoxRef{from.row, from.index + 1 < count ? from.index + 1 : 0};
    if (key == VKEY_LEFT) return BoxRef{from.row, from.index > 0 && from.index < count ? from.index - 1 : count - 1};
    return std::nullopt;
}

}  // namespace

std::optional<BoxRef> EqualiserNeighbour(BoxRef from, int key)
{
    if (key == VKEY_RIGHT || key == VKEY_LEFT) return InRow(from, key, BAND_COUNT);
    if (key != VKEY_NEXT && key != VKEY_PRIOR) return std::nullopt;
    for (const PageStep& step : PAGE_STEPS)
        if (step.from == from.row) return BoxRef{key == VKEY_NEXT ? step.down : step.up, from.index};
    return std::nullopt;
}

std::optional<BoxRef> CrossoverNeighbour(BoxRef from, int key)
{
    if (key != VKEY_RIGHT && key != VKEY_LEFT) return std::nullopt;
    // Any row other than the high-pass one goes to the high-pass box, and the index is always 0.
    return BoxRef{from.row == BoxRow::HighPassFreq ? BoxRow::LowPassFreq : BoxRow::HighPassFreq, 0};
}

int ChannelCountOf(int deviceType)
{
    // A type below 0 or past the table's end falls back to CHANNEL_COUNT.
    return deviceType >= 0 && deviceType < static_cast<int>(CHANNELS_OF_TYPE.size())
               ? CHANNELS_OF_TYPE[static_cast<size_t>(deviceType)]
               : CHANNEL_COUNT;
}

std::optional<BoxRef> ChannelRowNeighbour(int deviceType, BoxRef from, int key)
{
    const int count = ChannelCountOf(deviceType);
    // With type 0 (6 outputs), Right or Left from index 7 goes to 0; page keys still reach InRow
    // and give nothing.
    if (from.index >= count && (key == VKEY_RIGHT || key == VKEY_LEFT)) return BoxRef{from.row, 0};
    return InRow(from, key, count);
}

}  // namespace kestra
