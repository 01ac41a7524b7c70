/*
 * Decides the text colour, brush and background mode that a control gets when it asks the main
 * window for its colours, based on its kind, its id and a CtlColourState. Statics and buttons get
 * a text colour chosen by id and, unless they keep the window's brush, a null brush drawn
 * transparently. Edits and list boxes get the black brush with light grey text.
 */
#include "view/ctl_colours.h"

#include <algorithm>

#include "res/control_ids.h"
#include "routing/default_routing.h"
#include "view/button_faces.h"

namespace kestra {

namespace {

constexpr int MASTER_CAPTION = 1464;
constexpr int HPF_TITLE = 1739;
constexpr int LPF_TITLE = 1740;
constexpr int CONNECTION_TEXT = 1463;
constexpr int LIGHT_GREY_CAPTIONS[] = {1451, 1452, 1736, 2011, 1260};
constexpr uint32_t CONNECTED = 0x4AD57B;
constexpr uint32_t DISCONNECTED = 0x2944CC;

bool LitRoutingLabel(int id, const CtlColourState& s)
{
    // A routing label lights only when its source is one of the lightable ones and is also the
    // input source now selected.
    const int source = GetRoutingLabelSource(id, s.inputLabelMode);
    const bool lightable = source == 1 || source == 2 || source == 3 || source == 5 || source == 7 || source == 8;
    return lightable && source == s.inputSource;
}

uint32_t StaticTextColour(int id, const CtlColourState& s)
{
    // The checks run in this order, so an id that is both lit and listed as light grey shows near
    // white; any id that matches nothing is grey.
    if (id == MASTER_CAPTION || id == HPF_TITLE || id == LPF_TITLE || LitRoutingLabel(id, s))
        return COLOUR_NEAR_WHITE;
    if (std::ranges::find(res::DELAY_LABEL_IDS, id) != res::DELAY_LABEL_IDS.end() ||
        std::ranges::find(LIGHT_GREY_CAPTIONS, id) != std::end(LIGHT_GREY_CAPTIONS))
        return COLOUR_LIGHT_GREY;
    if (id == CONNECTION_TEXT) return s.hidConnected ? CONNECTED : DISCONNECTED;
    return COLOUR_GREY;
}

// The band frequency and Q boxes (disabled in graphic mode, when they ask as
// statics), the level sliders of CH13-CH15 whose ids fall among them, and the
// level and delay boxes of CH9-CH12 keep the window's brush.
bool KeepsWindowBrush(int id)
{
    if (id >= 1064 && id <= 1097) return true;
    if (id >= 1129 && id <= 1159) return true;
    for (int box : {1241, 1242, 1243, 1245, 1246, 1247, 1249, 1250})
        if (id == box) return true;
    return false;
}

}  // namespace

CtlColour DecideCtlColour(bool windowItself, int kind, int id, const CtlColourState& s)
{
    if (windowItself) return {};
    if (kind == CTL_STATIC || kind == CTL_BTN) {
        CtlColour c{.setText = true, .text = StaticTextColour(id, s)};
        // These ids return before the null brush is set, so they keep the window's own brush.
        if (KeepsWindowBrush(id)) return c;
        c.brush = CtlBrush::Null;
        c.transparent = true;
        return c;
    }
    if (kind == CTL_EDIT || kind == CTL_LISTBOX)
        return {.brush = CtlBrush::Black, .setText = true, .text = COLOUR_LIGHT_GREY, .transparent = true};
    return {};
}

}  // namespace kestra
