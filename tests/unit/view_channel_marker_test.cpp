// The line under the current channel's button.
#include <doctest/doctest.h>

#include "model/model.h"
#include "view/channel_marker.h"

using namespace kestra;

namespace {

// Buttons 100 wide every 110 pixels at y 473, 24 high.
MarkerLine LineOf(int c) { return MarkerLineUnder(9 + c * 110, 473, 100, 24); }

}  // namespace

// Channel 2's button starts at 9 + 2 × 110 = 229, so its line runs from 229 to 329 at y 473 + 24 =
// 497. The first move has nothing framed and only draws. A repeat move to 2 draws again without
// erasing.
TEST_CASE("Moving the marker erases the framed channel's line and draws the current one; no move draws only")
{
    ChannelMarker marker;
    CHECK(marker.MoveTo(0, LineOf) == std::vector<MarkerStroke>{{false, {9, 497, 109, 497}}});
    CHECK(marker.MoveTo(2, LineOf) ==
          std::vector<MarkerStroke>{{true, {9, 497, 109, 497}}, {false, {229, 497, 329, 497}}});
    CHECK(marker.MoveTo(2, LineOf) == std::vector<MarkerStroke>{{false, {229, 497, 329, 497}}});
    CHECK(marker.Framed() == 2);
}

// After channel 11 is framed, moving to 0 erases first at LineOf(11), the place where that line
// was drawn, whatever the device shows now.
TEST_CASE("A stray line under a channel the device no longer has is erased where it was drawn")
{
    ChannelMarker marker;
    marker.MoveTo(11, LineOf);
    const auto strokes = marker.MoveTo(0, LineOf);
    REQUIRE(strokes.size() == 2);
    CHECK(strokes[0] == MarkerStroke{true, LineOf(11)});
}

TEST_CASE("Marker lines lie under the channel buttons the layout places")
{
    struct Case {
        int type, dpi, channel;
        MarkerLine line;
    };
    // At 192 dpi on six outputs, lines are 290 long and start 397 apart. At 96 dpi on eight
    // outputs they are 156 long and start 166 apart.
    const Case cases[] = {
        {DEVICE_8CH, 96, 3, {503, 497, 659, 497}},
        {DEVICE_8CH, 96, 4, {669, 497, 825, 497}},
        {DEVICE_6CH, 192, 0, {95, 1029, 385, 1029}},
        {DEVICE_6CH, 192, 1, {492, 1029, 782, 1029}},
        {DEVICE_12CH, 100, 0, {9, 498, 109, 498}},  // ScaleByDpi(24) is 25 at 100 dpi
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.dpi);
        CAPTURE(c.channel);
        CHECK(ChannelMarkerLine(c.type, c.dpi, c.channel) == c.line);
    }
    // A channel the six-output device does not show still has one fixed line.
    CHECK(ChannelMarkerLine(DEVICE_6CH, 96, 11) == ChannelMarkerLine(DEVICE_6CH, 96, 11));
    // Its y is expected at 497, the same as the 96-dpi lines on eight outputs.
    CHECK(ChannelMarkerLine(DEVICE_6CH, 96, 11).y0 == 497);
}

// Uses the layout's own lines in place of the fixed LineOf grid. The stroke flags show one erase
// of the old line, then one draw of the new.
TEST_CASE("Eight outputs at 96 dpi: from channel 3 to 4 erases 503-659 and draws 669-825 at y 497")
{
    ChannelMarker marker;
    const auto lineOf = [](int c) { return ChannelMarkerLine(DEVICE_8CH, 96, c); };
    marker.MoveTo(3, lineOf);
    CHECK(marker.MoveTo(4, lineOf) ==
          std::vector<MarkerStroke>{{true, {503, 497, 659, 497}}, {false, {669, 497, 825, 497}}});
}
