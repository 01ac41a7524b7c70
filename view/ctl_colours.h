// The text colour and background of every child of the main window that asks
// its parent for colours: white for the lit routing labels and the panel
// titles, light grey for secondary captions, green or red for the connection,
// grey for the rest, all transparent over the skin except the boxes that keep
// the window's brush.
#pragma once

#include <cstdint>

namespace kestra {

// The kinds of WM_CTLCOLOR* requests, numbered as Windows numbers them.
enum CtlColourKind : int {
    CTL_MSGBOX = 0,
    CTL_EDIT = 1,
    CTL_LISTBOX = 2,
    CTL_BTN = 3,
    CTL_DLG = 4,
    CTL_SCROLLBAR = 5,
    CTL_STATIC = 6,
};

enum class CtlBrush : uint8_t {
    Window,  // the window's own RGB(40, 44, 51)
    Black,
    Null,    // the stock null brush: the skin shows through
};

struct CtlColour {
    CtlBrush brush = CtlBrush::Window;
    bool setText = false;
    uint32_t text = 0;
    bool transparent = false;  // background mode TRANSPARENT
    bool operator==(const CtlColour&) const = default;
};

// What the colour rules read besides the asking control.
struct CtlColourState {
    int inputSource = 1;
    int inputLabelMode = 0;
    bool hidConnected = false;
};

// The answer for a control (its id and kind); windowItself when the main
// window asks for its own background.
CtlColour DecideCtlColour(bool windowItself, int kind, int controlId, const CtlColourState& s);

}  // namespace kestra
