/*
 * Computes where the marker line under a channel button lies, from the layout's placement of the
 * channel buttons, and which strokes move the marker. ChannelMarker remembers only the framed
 * channel, and MoveTo erases that channel's line before drawing the new one, leaving the painting
 * to the caller.
 */
#include "view/channel_marker.h"

#include <algorithm>
#include <cstddef>

#include "res/control_ids.h"
#include "model/model.h"
#include "view/layout.h"

namespace kestra {

// The line runs at y + h, just below the button, and covers exactly w pixels because its end point
// is not painted.
MarkerLine MarkerLineUnder(int x, int y, int w, int h) { return {x, y + h, x + w, y + h}; }

MarkerLine ChannelMarkerLine(int deviceType, int dpi, int channel)
{
    std::vector<Placement> places;
    LayoutInput in;
    in.deviceType = deviceType;
    in.dpi = dpi;
    PlaceGroup(LayoutGroup::ChannelButtons, in, places);
    const int id = res::CHANNEL_BUTTON_IDS[static_cast<std::size_t>(std::clamp(channel, 0, CHANNEL_COUNT - 1))];
    for (const Placement& p : places)
        if (p.id == id) return MarkerLineUnder(p.rect.x, p.rect.y, p.rect.w, p.rect.h);
    return {};
}

std::vector<MarkerStroke> ChannelMarker::MoveTo(int current, const std::function<MarkerLine(int)>& lineOf)
{
    std::vector<MarkerStroke> strokes;
    if (m_framed != current)
        strokes.push_back({true, lineOf(m_framed)});
    strokes.push_back({false, lineOf(current)});
    m_framed = current;
    return strokes;
}

}  // namespace kestra
