// Text colours and backgrounds of the main window's children.
#include <doctest/doctest.h>

#include <cstddef>

#include "res/control_ids.h"
#include "routing/default_routing.h"
#include "view/button_faces.h"
#include "view/ctl_colours.h"

using namespace kestra;

namespace {

// Maps an output row and an input column to that label's control id.
constexpr int LABEL(int output, int input) { return res::ROUTING_LABEL_IDS[static_cast<std::size_t>(output)][static_cast<std::size_t>(input)]; }

// Asks for a non-dialog control's colour and ends the case unless a text colour is set, so the
// returned colour is always the one decided.
uint32_t TextOf(int id, CtlColourState s, int kind = CTL_STATIC)
{
    const CtlColour c = DecideCtlColour(false, kind, id, s);
    REQUIRE(c.setText);
    return c.text;
}

}  // namespace

TEST_CASE("Routing labels are white only while their own source plays")
{
    // (input of the label, source that lights it, label mode)
    struct Case {
        int input, source, mode;
    };
    // Each row gives a label column, the one source expected to light it and the label mode. Every
    // source from 1 to 9 is tried, so a label that any other source lights fails. For example,
    // column 9 in mode 2 lights only for source 8.
    const Case lit[] = {
        {0, 1, 0}, {5, 7, 1}, {12, 1, 1}, {19, 1, 0}, {6, 2, 0}, {7, 2, 0},
        {8, 5, 0}, {9, 8, 2}, {10, 3, 0}, {11, 3, 0},
    };
    for (const Case& c : lit) {
        CAPTURE(c.input);
        for (int source = 1; source <= 9; ++source) {
            CAPTURE(source);
            const uint32_t expected = source == c.source ? COLOUR_NEAR_WHITE : COLOUR_GREY;
            CHECK(TextOf(LABEL(3, c.input), {.inputSource = source, .inputLabelMode = c.mode}) == expected);
        }
    }
    // AUX3 and AUX4 light for no source; sources 4 and 6 light no label.
    for (int source = 1; source <= 9; ++source)
        for (int input : {14, 15})
            CHECK(TextOf(LABEL(15, input), {.inputSource = source}) == COLOUR_GREY);
    // In mode 3, sources 4 and 6 leave every label of every output grey.
    for (int source : {4, 6})
        for (const auto& row : res::ROUTING_LABEL_IDS)
            for (int id : row)
                CHECK(TextOf(id, {.inputSource = source, .inputLabelMode = 3}) == COLOUR_GREY);
    // The column-14 label of output 0 and the plain id 1 both report source 9 in mode 0.
    CHECK(GetRoutingLabelSource(LABEL(0, 14), 0) == 9);
    CHECK(GetRoutingLabelSource(1, 0) == 9);
}

TEST_CASE("Fixed text colours: panel titles white, secondary captions light grey, the rest grey")
{
    const CtlColourState s{.inputSource = 4};
    for (int id : {1464, 1739, 1740})
        CHECK(TextOf(id, s) == COLOUR_NEAR_WHITE);
    for (int id : {1451, 1452, 1736, 2011, 1260, res::DELAY_LABEL_IDS[0], res::DELAY_LABEL_IDS[15]})
        CHECK(TextOf(id, s) == COLOUR_LIGHT_GREY);
    // Asked as buttons, these ids, the first channel button included, still return grey text.
    for (int id : {1412, 1741, 1234, res::CHANNEL_BUTTON_IDS[0]})
        CHECK(TextOf(id, s, CTL_BTN) == COLOUR_GREY);
}

TEST_CASE("The connection text is green only while the USB device is open")
{
    // The colour depends only on hidConnected, with one value for each state.
    CHECK(TextOf(1463, {.hidConnected = true}) == 0x4AD57B);
    CHECK(TextOf(1463, {.hidConnected = false}) == 0x2944CC);
}

TEST_CASE("Brushes: statics and buttons transparent on the skin, except the boxes that keep the window brush")
{
    const CtlColourState s{};
    // Disabled band frequency and Q boxes ask as statics.
    for (int id : {1064, 1083, 1087, 1097, 1129, 1159, 1085, 1241, 1245, 1246, 1250}) {
        CAPTURE(id);
        const CtlColour c = DecideCtlColour(false, CTL_STATIC, id, s);
        CHECK(c.brush == CtlBrush::Window);
        CHECK_FALSE(c.transparent);
        CHECK(c.text == COLOUR_GREY);
    }
    // Asked as buttons, these ids get the null brush and a transparent background.
    for (int id : {1063, 1098, 1128, 1160, 1244, 1248, 1251}) {
        CAPTURE(id);
        const CtlColour c = DecideCtlColour(false, CTL_BTN, id, s);
        CHECK(c.brush == CtlBrush::Null);
        CHECK(c.transparent);
    }
    // The same id, 1098, asked as a button above got the null brush. Asked as an edit it gets the
    // black brush with light grey text, so the control kind decides the result.
    const CtlColour edit = DecideCtlColour(false, CTL_EDIT, 1098, s);
    CHECK(edit == CtlColour{.brush = CtlBrush::Black, .setText = true, .text = COLOUR_LIGHT_GREY, .transparent = true});
    // A list box gets exactly the same answer as an edit box.
    CHECK(DecideCtlColour(false, CTL_LISTBOX, 1286, s) == edit);
    // Dialog, scroll bar and message box requests each give a default-constructed CtlColour.
    CHECK(DecideCtlColour(true, CTL_DLG, 0, s) == CtlColour{});
    CHECK(DecideCtlColour(false, CTL_SCROLLBAR, 5, s) == CtlColour{});
    CHECK(DecideCtlColour(false, CTL_MSGBOX, 0, s) == CtlColour{});
}
