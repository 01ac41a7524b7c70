/*
 * Supplies the window-side pieces the delay tool dialogs share: their secondary-dialog look sized
 * for the current DPI band, and placement of the dialog and its controls from a computed layout.
 * It also provides transparent coloured statics and owner-drawn button faces. CDelayToolDialog
 * sends WM_CTLCOLOR and WM_DRAWITEM to its own handlers and leaves every other message to
 * CSecondaryDialog; a subclass supplies the colour function and FaceOf. ChannelNamesOf converts
 * the link's ANSI channel names to UTF-8 for the dialogs.
 */
#include "channels/win/delay_dialog_frame.h"

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "controls/bitmap_draw.h"
#include "controls/entry_box.h"
#include "controls/model_lock.h"
#include "res/bitmap_ids.h"

namespace kestra {

// The band follows g_dpiX and indexes per-band resources such as the close bitmaps.
int DelayDialogBand() { return DpiBand(g_dpiX); }

int ModelDeviceType()
{
    // Read under the model lock because the link's reply thread can set the device type.
    const auto lock = controls::LockModel();
    return g_model.deviceType;
}

LayoutSize DelayDialogCloseSize()
{
    return ResourceBitmapSize(res::DIALOG_CLOSE_NORMAL_BITMAPS[static_cast<size_t>(DelayDialogBand())]);
}

SecondaryDialogLook DelayDialogLook(int titleId, COLORREF staticColour)
{
    SecondaryDialogLook look;
    look.dpiBand = DelayDialogBand();
    look.titleHeight = DialogTitleHeight(g_dpiX);
    look.titleId = titleId;
    look.staticColour = staticColour;
    look.closeButton = true;
    return look;
}

void ApplyDialogLayout(CWnd& dialog, const DialogLayout& layout)
{
    const HWND self = dialog.GetSafeHwnd();
    // A pop-up without a frame: its window is its client area.
    RECT around{};
    // The dialog is centred over its owner's window rectangle, or over the desktop work area when
    // there is no owner or its rectangle can't be read.
    const HWND owner = ::GetWindow(self, GW_OWNER);
    if (!owner || !::GetWindowRect(owner, &around)) ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    // An owner spanning 100 .. 900 and a 400-wide client give x = 100 + (800 - 400) / 2 = 300.
    const int x = around.left + (around.right - around.left - layout.client.cx) / 2;
    // When the dialog is taller than the area, y is raised to the top edge so its title stays on
    // screen; x is not clamped.
    const int y = around.top + (around.bottom - around.top - layout.client.cy) / 2;
    ::SetWindowPos(self, nullptr, x, y < around.top ? around.top : y, layout.client.cx, layout.client.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    for (const DialogPlace& p : layout.places) {
        const HWND item = ::GetDlgItem(self, p.id);
        // A place whose id has no control in this dialog is skipped.
        if (!item) continue;
        ::SetWindowPos(item, nullptr, p.rect.x, p.rect.y, p.rect.w, p.rect.h, SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(item, p.visible ? SW_SHOWNA : SW_HIDE);
    }
}

HBRUSH TransparentText(CDC* dc, uint32_t colour)
{
    dc->SetTextColor(colour);
    dc->SetBkMode(TRANSPARENT);
    // The hollow stock brush leaves the dialog body visible behind the control; a stock object
    // needs no deletion.
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
}

void DrawDialogButton(const DRAWITEMSTRUCT& item, const DialogButtonFace& face, CFont& font)
{
    StretchBitmap(item.hDC, item.rcItem, face.bitmap);
    // A nonzero captionString takes precedence over the UTF-8 caption.
    const CString text = face.captionString ? LoadAppString(static_cast<UINT>(face.captionString))
                                            : controls::Utf8ToWide(face.caption);
    // An empty caption leaves just the stretched bitmap.
    if (text.IsEmpty()) return;
    CDC dc;
    // The system's DC is attached only for drawing and is detached before returning, so the CDC
    // never releases it.
    dc.Attach(item.hDC);
    if (face.leftAligned) {
        // SaveDC and RestoreDC undo the font, colour and mode changes on the item's DC.
        const int saved = dc.SaveDC();
        dc.SelectObject(&font);
        dc.SetTextColor(DIALOG_CAPTION_COLOUR);
        dc.SetBkMode(TRANSPARENT);
        RECT r = item.rcItem;
        dc.DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.RestoreDC(saved);
    } else {
        CSecondaryDialog::DrawCentredText(dc, item.rcItem, text, font, DIALOG_CAPTION_COLOUR);
    }
    dc.Detach();
}

const MessageMap* CDelayToolDialog::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_CTLCOLOR, &CDelayToolDialog::OnCtlColor>(),
        Handle<WM_DRAWITEM, &CDelayToolDialog::OnDrawItem>(),
    };
    // Messages not in these rows fall through to CSecondaryDialog's map.
    static constexpr MessageMap map = MessageMap::Of<CSecondaryDialog>(rows);
    return &map;
}

CDelayToolDialog::CDelayToolDialog(UINT templateId, CWnd* parent, int titleId, ColourFn colour)
    : CSecondaryDialog(templateId, parent, DelayDialogLook(titleId, RGB(204, 204, 204))), m_colour(colour)
{
}

void CDelayToolDialog::CreateFonts(const DialogLayout& layout)
{
    CreateDialogFont(m_font, layout.fonts.text);
    CreateDialogFont(m_buttonFont, layout.fonts.button);
}

void CDelayToolDialog::InvalidateItems(const std::vector<int>& ids)
{
    for (int id : ids)
        if (HWND item = GetDlgItemHandle(id)) ::InvalidateRect(item, nullptr, TRUE);
}

HBRUSH CDelayToolDialog::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // Other kinds keep the base colouring; statics and buttons take m_colour of their control ID,
    // or of 0 when no control is given.
    if (kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN) return CSecondaryDialog::OnCtlColor(dc, control, kind);
    return TransparentText(dc, m_colour(control ? control->GetDlgCtrlID() : 0));
}

void CDelayToolDialog::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // A null item, or no face from FaceOf, leaves the drawing to the base class.
    const auto face = item ? FaceOf(id, (item->itemState & ODS_SELECTED) != 0) : std::nullopt;
    if (!face) {
        CSecondaryDialog::OnDrawItem(id, item);
        return;
    }
    DrawDialogButton(*item, *face, m_buttonFont);
}

ChannelNames ChannelNamesOf(const DeviceLink& link)
{
    ChannelNames names;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        const CString wide = CString::FromAnsi(link.ChannelName(c).c_str());
        // The first call measures the UTF-8 length and the second writes it; with an explicit
        // length, no terminating null is counted or written.
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.GetString(), wide.GetLength(), nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(n), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide.GetString(), wide.GetLength(), utf8.data(), n, nullptr, nullptr);
        names[static_cast<size_t>(c)] = std::move(utf8);
    }
    return names;
}

}  // namespace kestra
