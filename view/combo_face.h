// Rules of the skinned combo box that need no window: where the closed face
// puts its text and drop button, and which list entries a change of the
// entry under the mouse repaints.
#pragma once

#include "view/slider_track.h"

namespace kestra {

// Stands for "no entry under the mouse": never an entry index, nor the -1
// the native combo uses for no entry in its drawing requests.
inline constexpr int COMBO_NO_HOVER = 666666666;
inline constexpr int COMBO_TEXT_LEFT = 5;
inline constexpr int COMBO_BUTTON_WIDTH = 22;

struct ComboFace {
    PixelRect text;         // the selected entry's text, ellipsis at the right edge
    PixelRect button;       // the system's drop arrow
    PixelRect buttonImage;  // the drop button picture, one pixel in from top and bottom
};

// The button is drawn after the text, over its rightmost 22 pixels.
ComboFace ComboFaceLayout(const PixelRect& client);

// The entry under the mouse moved to hit (an entry index, or a miss < 0 that
// changes nothing). Entries to repaint: the old one unless it was none, and
// the new one; nothing when the mouse rests on the same entry.
struct HoverRepaint {
    int oldEntry = COMBO_NO_HOVER;  // COMBO_NO_HOVER: nothing
    int newEntry = COMBO_NO_HOVER;
};
HoverRepaint MoveHover(int& hoverItem, int& prevHoverItem, int hit);

}  // namespace kestra
