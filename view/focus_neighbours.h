// Where the arrow and page keys send the focus from one entry box to the next.
#pragma once

#include <optional>

#include "view/entry_box.h"

namespace kestra {

// The equaliser grid: Right and Left stay in the row and wrap between band 31
// and band 1; Page Down cycles gain, frequency, Q within the band and Page Up
// runs the other way. Nothing for any other key.
std::optional<BoxRef> EqualiserNeighbour(BoxRef from, int key);

// The crossover boxes send Right and Left to each other; the page keys stay.
std::optional<BoxRef> CrossoverNeighbour(BoxRef from, int key);

// The delay and level rows: the neighbour in the same row among the device
// type's channels, wrapping between the last channel and CH1. A channel the
// device does not show moves to CH1 either way.
std::optional<BoxRef> ChannelRowNeighbour(int deviceType, BoxRef from, int key);

// The number of output channels of a device type; an unknown type counts as 16.
int ChannelCountOf(int deviceType);

}  // namespace kestra
