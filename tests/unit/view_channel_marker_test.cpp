// The line under the current channel's button.
#include <doctest/doctest.h>

#include "view/channel_marker.h"

using namespace kestra;

namespace {

// Buttons 100 wide every 110 pixels at y 473, 24 high.
MarkerLine LineOf(int c) { return MarkerLineUnder(9 + c * 110, 473, 100, 24); }

}  // namespace

TEST_CASE("Moving the marker erases the framed channel's line and draws the current one; no move draws only")
{
    ChannelMarker marker;
    CHECK(marker.MoveTo(0, LineOf) == std::vector<MarkerStroke>{{false, {9, 497, 109, 497}}});
    CHECK(marker.MoveTo(2, LineOf) ==
          std::vector<MarkerStroke>{{true, {9, 497, 109, 497}}, {false, {229, 497, 329, 497}}});
    CHECK(marker.MoveTo(2, LineOf) == std::vector<MarkerStroke>{{false, {229, 497, 329, 497}}});
    CHECK(marker.Framed() == 2);
}

TEST_CASE("A stray line under a channel the device no longer has is erased where it was drawn")
{
    ChannelMarker marker;
    marker.MoveTo(11, LineOf);
    const auto strokes = marker.MoveTo(0, LineOf);
    REQUIRE(strokes.size() == 2);
    CHECK(strokes[0] == MarkerStroke{true, LineOf(11)});
}
