#include "view/channel_marker.h"

namespace kestra {

MarkerLine MarkerLineUnder(int x, int y, int w, int h) { return {x, y + h, x + w, y + h}; }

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
