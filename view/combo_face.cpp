/*
 * Computes the closed combo's text, button and button-image rectangles from its client rectangle,
 * and does the hover bookkeeping that decides which list entries are repainted.
 */
#include "view/combo_face.h"

namespace kestra {

ComboFace ComboFaceLayout(const PixelRect& client)
{
    ComboFace f;
    f.text = client;
    f.text.left = COMBO_TEXT_LEFT;
    f.button = client;
    f.button.left = client.right - COMBO_BUTTON_WIDTH;
    f.buttonImage = {f.button.left, f.button.top + 1, f.button.right, f.button.bottom - 1};
    return f;
}

HoverRepaint MoveHover(int& hoverItem, int& prevHoverItem, int hit)
{
    if (hit < 0)
        return {};
    // Every hit shifts the old hover into prevHoverItem, even when it is the same entry.
    prevHoverItem = hoverItem;
    hoverItem = hit;
    if (prevHoverItem == hoverItem)
        return {};
    return {prevHoverItem, hit};
}

}  // namespace kestra
