/*
 * Draws the shared frame of the small dialogs from the look copied at construction, which is only
 * read afterwards. OnInitDialog places the close button once the controls exist. OnPaint fills the
 * strip, the body and the hairlines. The hit test turns every client point into caption, so the
 * borderless window drags. Statics and buttons are coloured transparent over the painted body.
 * Owner-draw paints the close button from the bitmaps of the look's dpi band.
 */
#include "controls/secondarydialog.h"

#include <array>

#include "controls/bitmap_draw.h"
#include "res/bitmap_ids.h"

namespace kestra {

namespace {

// Clamps any band into 0 to 4 before indexing the per-band bitmap tables. For example, -1 gives 0
// and 7 gives 4.
size_t BandIndex(int band) { return static_cast<size_t>(band < 0 ? 0 : band > 4 ? 4 : band); }

}  // namespace

const MessageMap* CSecondaryDialog::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_PAINT, &CSecondaryDialog::OnPaint>(),
        Handle<WM_NCHITTEST, &CSecondaryDialog::OnNcHitTest>(),
        Handle<WM_CTLCOLOR, &CSecondaryDialog::OnCtlColor>(),
        Handle<WM_DRAWITEM, &CSecondaryDialog::OnDrawItem>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CDialogEx>(rows);
    return &map;
}

CSecondaryDialog::CSecondaryDialog(UINT templateId, CWnd* parent, const SecondaryDialogLook& look)
    : CDialogEx(templateId, parent), m_look(look)
{
}

BOOL CSecondaryDialog::CreateDialogFont(CFont& font, int height)
{
    return font.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, DIALOG_FONT_FACE);
}

void CSecondaryDialog::DrawCentredText(CDC& dc, const RECT& rect, const CString& text, CFont& font, COLORREF colour)
{
    // SaveDC and RestoreDC put back the caller's font, text colour and background mode.
    const int saved = dc.SaveDC();
    dc.SelectObject(&font);
    dc.SetTextColor(colour);
    dc.SetBkMode(TRANSPARENT);
    RECT r = rect;
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.RestoreDC(saved);
}

BOOL CSecondaryDialog::OnInitDialog()
{
    // The base runs first so the dialog's controls exist before IDCANCEL is looked up.
    CDialogEx::OnInitDialog();
    PlaceCloseButton();
    return TRUE;
}

void CSecondaryDialog::PlaceCloseButton()
{
    if (!m_look.closeButton) return;
    HWND close = GetDlgItemHandle(IDCANCEL);
    if (!close) return;
    CBitmap bitmap;
    // The normal bitmap is loaded only for its size. The button takes exactly that size, flush
    // with the client's top right corner. For example, a 400-wide client and a 30-pixel bitmap
    // give x = 370.
    if (!bitmap.LoadBitmap(static_cast<UINT>(res::DIALOG_CLOSE_NORMAL_BITMAPS[BandIndex(m_look.dpiBand)]))) return;
    const CSize size = bitmap.GetSize();
    CRect client;
    GetClientRect(&client);
    ::SetWindowPos(close, nullptr, client.Width() - size.cx, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSecondaryDialog::OnPaint()
{
    CPaintDC dc(this);
    PaintFrame(dc);
}

void CSecondaryDialog::PaintFrame(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    const int t = m_look.titleHeight;
    // The strip spans the full width down to titleHeight. The body is inset one pixel at the left,
    // right and bottom. Hairlines then run down both sides below the strip and along the bottom.
    // For example, w 300, h 200, t 66 gives a body at (1, 66) sized 298 by 133.
    dc.FillSolidRect(0, 0, w, t, DIALOG_TITLE_STRIP_COLOUR);
    dc.FillSolidRect(1, t, w - 2, h - 1 - t, DIALOG_BODY_COLOUR);
    dc.FillSolidRect(0, t, 1, h - t, DIALOG_BORDER_COLOUR);
    dc.FillSolidRect(0, h - 1, w, 1, DIALOG_BORDER_COLOUR);
    dc.FillSolidRect(w - 1, t, 1, h - t, DIALOG_BORDER_COLOUR);
}

LRESULT CSecondaryDialog::OnNcHitTest(CPoint)
{
    // Only client hits become caption hits. Child controls answer their own hit tests, so they
    // still take clicks.
    const LRESULT hit = Default();
    return hit == HTCLIENT ? HTCAPTION : hit;
}

HBRUSH CSecondaryDialog::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // Other control kinds keep the default brush.
    if (kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN)
        return reinterpret_cast<HBRUSH>(Default());
    const bool title = m_look.titleId != 0 && control && control->GetDlgCtrlID() == m_look.titleId;
    dc->SetTextColor(title ? DIALOG_TITLE_TEXT_COLOUR : m_look.staticColour);
    dc->SetBkMode(TRANSPARENT);
    // The hollow brush and transparent mode let the painted strip or body show behind the text.
    // The title static gets the title colour and every other one staticColour.
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
}

void CSecondaryDialog::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // Without a close button in the look, every item, IDCANCEL too, goes to default handling.
    if (!m_look.closeButton || id != IDCANCEL || !item) {
        Default();
        return;
    }
    const size_t band = BandIndex(m_look.dpiBand);
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    // ODS_SELECTED holds while the button is pressed, and the pressed bitmap is then stretched
    // over the item's rectangle.
    StretchBitmap(item->hDC, item->rcItem,
                  pressed ? res::CLOSE_PRESSED_BITMAPS[band] : res::DIALOG_CLOSE_NORMAL_BITMAPS[band]);
}

}  // namespace kestra
