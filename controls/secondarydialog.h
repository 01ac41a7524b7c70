// CSecondaryDialog: the frame every small dialog of the program shares. The
// dialogs are pop-ups without caption or border, so the frame paints its own:
// a white title strip, the dark body with a grey hairline down the sides and
// along the bottom, and, where the dialog has one, a skinned close button
// (IDCANCEL) in the strip's right corner. Any point of the body that is no
// control drags the dialog.
#pragma once

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi.h"

namespace kestra {

struct SecondaryDialogLook {
    int dpiBand = 0;        // 0 (96 dpi) to 4 (192 dpi)
    int titleHeight = 66;   // the white strip, in pixels
    int titleId = 0;        // the static that names the dialog on the strip; 0: none
    COLORREF staticColour = RGB(153, 153, 153);
    bool closeButton = false;
};

inline constexpr COLORREF DIALOG_TITLE_STRIP_COLOUR = RGB(255, 255, 255);
inline constexpr COLORREF DIALOG_BODY_COLOUR = RGB(38, 37, 37);
inline constexpr COLORREF DIALOG_BORDER_COLOUR = RGB(170, 170, 170);
inline constexpr COLORREF DIALOG_TITLE_TEXT_COLOUR = RGB(38, 37, 37);
inline constexpr const wchar_t* DIALOG_FONT_FACE = L"黑体";

class CSecondaryDialog : public CDialogEx {
public:
    CSecondaryDialog(UINT templateId, CWnd* parent, const SecondaryDialogLook& look);

    const SecondaryDialogLook& Look() const { return m_look; }

    // The dialogs' one face: "黑体", normal weight, Swiss family, this cell height.
    static BOOL CreateDialogFont(CFont& font, int height);
    // One line of text centred both ways, transparent.
    static void DrawCentredText(CDC& dc, const RECT& rect, const CString& text, CFont& font, COLORREF colour);

protected:
    BOOL OnInitDialog() override;
    // The close button into the strip's right corner of the client area as it
    // is now: a dialog that sizes itself places it again afterwards.
    void PlaceCloseButton();
    // The strip, the body and the frame over the whole client area.
    void PaintFrame(CDC& dc);

    void OnPaint();
    LRESULT OnNcHitTest(CPoint point);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    // The close button; every other item is the dialog's own to draw.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);

    DECLARE_MESSAGE_MAP()

private:
    SecondaryDialogLook m_look;
};

}  // namespace kestra
