/*
 * Runs the dialog that asks whether the equaliser reset covers the current channel or all
 * channels. OnInitDialog clears the choice to 0, sets the texts and the DPI-scaled fonts, and
 * places both marks at ResetDialogMarkPlaces with the size of the band's on-bitmap. Clicking a
 * mark or its label calls Choose, which stores 0 or 1 and invalidates both marks. OnDrawItem then
 * draws the chosen mark with the on-bitmap and the other with the off-bitmap, and OK and Cancel as
 * a bitmap with centred text. The opener reads IsResetAll after DoModal returns.
 */
#include "eq/win/dialogreseteq.h"

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "controls/bitmap_draw.h"
#include "eq/eq_reset.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

constexpr COLORREF BUTTON_TEXT_COLOUR = RGB(204, 204, 204);

// The DPI band indexes each per-band bitmap array below and picks the label and title font
// heights.
size_t Band() { return static_cast<size_t>(DpiBand(g_dpiX)); }

SecondaryDialogLook ResetLook()
{
    SecondaryDialogLook look;
    look.dpiBand = static_cast<int>(Band());
    look.titleHeight = g_dialogTitleHeight;
    look.titleId = IDC_RESET_TITLE;
    look.staticColour = RGB(204, 204, 204);
    return look;
}

}  // namespace

const MessageMap* DialogResetEQ::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_DRAWITEM, &DialogResetEQ::OnDrawItem>(),
        // A label's STN_CLICKED has the code of BN_CLICKED: one row per choice each.
        HandleCommand<IDC_RESET_SELECTED_MARK, &DialogResetEQ::OnBnClickedResetSelected>(),
        HandleCommand<IDC_RESET_SELECTED_LABEL, &DialogResetEQ::OnBnClickedResetSelected>(),
        HandleCommand<IDC_RESET_ALL_MARK, &DialogResetEQ::OnBnClickedResetAllChannels>(),
        HandleCommand<IDC_RESET_ALL_LABEL, &DialogResetEQ::OnBnClickedResetAllChannels>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CSecondaryDialog>(rows);
    return &map;
}

DialogResetEQ::DialogResetEQ(CWnd* parent) : CSecondaryDialog(IDD_RESET_EQ, parent, ResetLook()) {}

BOOL DialogResetEQ::OnInitDialog()
{
    CSecondaryDialog::OnInitDialog();
    // Every opening starts on "current channel", whatever was chosen last time.
    m_resetAll = 0;
    const int band = static_cast<int>(Band());

    CreateDialogFont(m_labelFont, ResetDialogLabelFontHeight(band));
    SetDlgItemText(IDC_RESET_SELECTED_LABEL, LoadAppString(IDS_RESET_SELECTED));
    SetDlgItemText(IDC_RESET_ALL_LABEL, LoadAppString(IDS_RESET_ALL));
    for (int id : {IDC_RESET_SELECTED_LABEL, IDC_RESET_ALL_LABEL})
        if (CWnd* label = GetDlgItem(id)) label->SetFont(&m_labelFont);

    CreateDialogFont(m_titleFont, ResetDialogTitleFontHeight(band));
    SetDlgItemText(IDC_RESET_TITLE, LoadAppString(IDS_RESET_EQ));
    if (CWnd* title = GetDlgItem(IDC_RESET_TITLE)) title->SetFont(&m_titleFont);

    CreateDialogFont(m_buttonFont, ScaleByDpi(12));

    CBitmap mark;
    // The marks take the on-bitmap's size; when it fails to load, both get a size of 0 by 0.
    const CSize size = mark.LoadBitmap(static_cast<UINT>(res::HIGH_MIX_ON_BITMAPS[Band()])) ? mark.GetSize() : CSize();
    const ResetMarkPlaces places = ResetDialogMarkPlaces(band);
    if (HWND selected = GetDlgItemHandle(IDC_RESET_SELECTED_MARK))
        ::SetWindowPos(selected, nullptr, places.x, places.ySelected, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (HWND all = GetDlgItemHandle(IDC_RESET_ALL_MARK))
        ::SetWindowPos(all, nullptr, places.x, places.yAll, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void DialogResetEQ::Choose(int resetAll)
{
    m_resetAll = resetAll;
    // Both marks are redrawn because the choice leaves one and moves to the other.
    for (int id : {IDC_RESET_SELECTED_MARK, IDC_RESET_ALL_MARK})
        if (HWND mark = GetDlgItemHandle(id)) ::InvalidateRect(mark, nullptr, TRUE);
}

void DialogResetEQ::OnBnClickedResetSelected() { Choose(0); }

void DialogResetEQ::OnBnClickedResetAllChannels() { Choose(1); }

void DialogResetEQ::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // A null item, or any control other than the two marks and OK and Cancel, is drawn by the base
    // dialog.
    if (!item || (id != IDC_RESET_SELECTED_MARK && id != IDC_RESET_ALL_MARK && id != IDOK && id != IDCANCEL)) {
        CSecondaryDialog::OnDrawItem(id, item);
        return;
    }
    CDC dc;
    dc.Attach(item->hDC);
    if (id == IDC_RESET_SELECTED_MARK || id == IDC_RESET_ALL_MARK) {
        // A mark is chosen when its being the all-channels mark matches m_resetAll: with
        // m_resetAll 1, the all mark gives true == true and is drawn on, and the selected mark
        // gives false == true and is drawn off.
        const bool chosen = (id == IDC_RESET_ALL_MARK) == (m_resetAll != 0);
        const auto& bitmaps = chosen ? res::HIGH_MIX_ON_BITMAPS : res::HIGH_MIX_OFF_BITMAPS;
        StretchBitmap(item->hDC, item->rcItem, bitmaps[Band()]);
    } else {
        const bool pressed = (item->itemState & ODS_SELECTED) != 0;
        // Bitmap 0 is the pressed look and bitmap 1 the normal look.
        StretchBitmap(item->hDC, item->rcItem, res::DIALOG_BUTTON_BITMAPS[pressed ? 0 : 1]);
        DrawCentredText(dc, item->rcItem, LoadAppString(id == IDOK ? IDS_OK : IDS_CANCEL), m_buttonFont,
                        BUTTON_TEXT_COLOUR);
    }
    dc.Detach();
}

}  // namespace kestra
