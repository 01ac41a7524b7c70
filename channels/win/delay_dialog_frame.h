// What the three delay tools' dialogs share on the window side: their look
// on the secondary-dialog frame, applying a layout, drawing a button face and
// the channel names as the dialogs take them.
#pragma once

#include <optional>
#include <vector>

#include "channels/delay_dialog_faces.h"
#include "channels/delay_dialog_layout.h"
#include "controls/secondarydialog.h"
#include "link/device_link.h"

namespace kestra {

// The band of the screen's DPI, and the close bitmap's size in it.
int DelayDialogBand();
LayoutSize DelayDialogCloseSize();
// The device type the dialogs lay themselves out for; a processor that
// identifies itself sets it from the link's reply thread.
int ModelDeviceType();
SecondaryDialogLook DelayDialogLook(int titleId, COLORREF staticColour);

// Sizes the dialog to the layout's client area, centres it over its owner
// and places, sizes, shows or hides every control the layout names.
void ApplyDialogLayout(CWnd& dialog, const DialogLayout& layout);

// A static's or button's text in this colour, transparent over the body.
HBRUSH TransparentText(CDC* dc, uint32_t colour);

// One owner-drawn button: its bitmap stretched over it, its caption on one
// line in the dialogs' light grey.
void DrawDialogButton(const DRAWITEMSTRUCT& item, const DialogButtonFace& face, CFont& font);

// Delay Group and Sub Setup: statics coloured by a table, and owner-drawn
// buttons drawn from the face the dialog's rules give for their state.
class CDelayToolDialog : public CSecondaryDialog {
protected:
    using ColourFn = uint32_t (*)(int controlId);
    CDelayToolDialog(UINT templateId, CWnd* parent, int titleId, ColourFn colour);

    virtual std::optional<DialogButtonFace> FaceOf(int controlId, bool pressed) const = 0;
    // The statics' and the buttons' fonts for the layout.
    void CreateFonts(const DialogLayout& layout);
    void InvalidateItems(const std::vector<int>& ids);

    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);

    DECLARE_MESSAGE_MAP()

    CFont m_font;
    CFont m_buttonFont;

private:
    ColourFn m_colour;
};

// The link's names (ANSI) as UTF-8.
ChannelNames ChannelNamesOf(const DeviceLink& link);

}  // namespace kestra
