// Which pictures the two link indicators show, by link and DPI band.
#include <doctest/doctest.h>

#include "res/bitmap_ids.h"
#include "view/link_indicators.h"

using namespace kestra;

// Checks DecideLinkIndicators, which maps a USB flag, a TCP state and a DPI to the pair of
// pictures the two indicators show, against a table of expected pairs compared whole with ==.
TEST_CASE("link indicators: USB or the network by the USB device, the TCP state's own picture, any band")
{
    // The second expected picture follows the TCP state alone, even when USB is set, and any state
    // outside 0..2, negative too, gives the same picture as state 0.
    const struct {
        const char* what;
        bool usb;
        int tcpState;
        int dpi;
        LinkIndicatorPictures pictures;
    } cases[] = {
        {"USB, network closed, 96 dpi", true, 0, 96, {192, 191}},
        {"USB beside a TCP link up: USB wins", true, 1, 96, {192, 187}},
        {"TCP up, 120 dpi", false, 1, 120, {432, 187}},
        {"TCP down, 144 dpi", false, 2, 144, {433, 190}},
        {"no link, 168 dpi", false, 0, 168, {661, 191}},
        {"USB at 192 dpi", true, 0, 192, {431, 191}},
        {"no link at 188 dpi, the first of the top band", false, 0, 188, {434, 191}},
        {"a TCP state outside 0..2 shows as closed", false, 7, 96, {193, 191}},
        {"a negative TCP state shows as closed", false, -1, 96, {193, 191}},
    };
    for (const auto& c : cases) {
        // CAPTURE attaches the row's label to a failing CHECK so the failing row can be told
        // apart.
        CAPTURE(c.what);
        CHECK(DecideLinkIndicators(c.usb, c.tcpState, c.dpi) == c.pictures);
    }
}
