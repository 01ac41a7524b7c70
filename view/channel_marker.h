// The thin line under the current channel's button. Moving it paints the old
// line over in the strip's dark colour and draws the new one; the line of a
// channel is always the same for drawing and erasing, so a stray line under a
// channel the device no longer shows is painted over at the next move.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kestra {

constexpr uint32_t MARKER_COLOUR = 0xC6C6C6;
constexpr uint32_t MARKER_ERASE_COLOUR = 0x3D3D40;

struct MarkerLine {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the end point itself is not painted
    bool operator==(const MarkerLine&) const = default;
};

struct MarkerStroke {
    bool erase = false;
    MarkerLine line;
    bool operator==(const MarkerStroke&) const = default;
};

// The line along the bottom edge of a button at (x, y) of size w × h.
MarkerLine MarkerLineUnder(int x, int y, int w, int h);

// The line under channel k's button as the layout places it for the device
// type and DPI; every channel 0..15 has one, shown or not.
MarkerLine ChannelMarkerLine(int deviceType, int dpi, int channel);

class ChannelMarker {
public:
    // The strokes that bring the marker to `current`: the framed channel's
    // line erased when it differs, then the current channel's line.
    std::vector<MarkerStroke> MoveTo(int current, const std::function<MarkerLine(int channel)>& lineOf);
    int Framed() const { return m_framed; }

private:
    int m_framed = 0;
};

}  // namespace kestra
