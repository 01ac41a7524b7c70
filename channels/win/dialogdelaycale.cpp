/*
 * Runs the delay calculator dialog, which has one distance box per channel, a unit label, a title
 * and two owner-drawn buttons. OnInitDialog reads the delay unit and the largest delay from the
 * shared model under its lock, then fills the boxes from the calculator's distances. Leaving a box
 * parses its text back into the box's own value. Calculate collects every box's value and sends
 * each message from CalculateDelays to the main window, in order. Reset reloads the boxes from the
 * calculator and then runs Calculate.
 */
#include "channels/win/dialogdelaycale.h"

#include "app/app_globals.h"
#include "app/messages.h"
#include "channels/delay_dialog_ids.h"
#include "channels/win/delay_dialog_frame.h"
#include "controls/bitmap_draw.h"
#include "controls/model_lock.h"
#include "framework/app.h"
#include "model/delay_format.h"
#include "res/bitmap_ids.h"

namespace kestra {

namespace {

// Caption colour of a calculator button while it is held down; NORMAL_TEXT is the darker grey used
// otherwise.
constexpr COLORREF PRESSED_TEXT = RGB(204, 204, 204);
constexpr COLORREF NORMAL_TEXT = RGB(153, 153, 153);

}  // namespace

// Rows not matched here fall through to CSecondaryDialog's map. The last row sends EN_KILLFOCUS
// from any id in CALC_DISTANCE_IDS to one handler, which receives that id.
const MessageMap* CDialogDelayCale::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_CTLCOLOR, &CDialogDelayCale::OnCtlColor>(),
        Handle<WM_DRAWITEM, &CDialogDelayCale::OnDrawItem>(),
        HandleCommand<IDC_CALC_RUN, &CDialogDelayCale::OnCalculate>(),
        HandleCommand<IDC_CALC_RESET, &CDialogDelayCale::OnReset>(),
        HandleControlIds<EN_KILLFOCUS, res::CALC_DISTANCE_IDS, &CDialogDelayCale::OnKillFocusDistance>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CSecondaryDialog>(rows);
    return &map;
}

CDialogDelayCale::CDialogDelayCale(const ChannelNames& names, CWnd* parent)
    : CSecondaryDialog(IDD_DELAY_CALC, parent, DelayDialogLook(IDC_CALC_TITLE, RGB(153, 153, 153))), m_calc(names)
{
}

void CDialogDelayCale::DoDataExchange(CDataExchange* dx)
{
    CSecondaryDialog::DoDataExchange(dx);
    // Box c is bound to CALC_DISTANCE_IDS[c], so OnKillFocusDistance can turn a control id back
    // into the same index.
    for (size_t c = 0; c < CHANNEL_COUNT; ++c) DDX_Control(dx, res::CALC_DISTANCE_IDS[c], m_distanceEdits[c]);
}

BOOL CDialogDelayCale::OnInitDialog()
{
    CSecondaryDialog::OnInitDialog();
    // OnCtlColor hands this brush out for every edit box, so it must exist before any box paints.
    m_blackBrush.CreateSolidBrush(RGB(0, 0, 0));
    int delayUnit, maxDelay;
    {
        // The two model values are copied out and the lock is dropped at the end of this block, so
        // none of the window work below holds it.
        const auto lock = controls::LockModel();
        delayUnit = g_model.delayUnit;
        maxDelay = g_model.maxDelay;
    }
    const DialogLayout layout = DelayCalcLayout(DelayDialogBand(), ModelDeviceType(), DelayDialogCloseSize());
    CreateDialogFont(m_unitFont, layout.fonts.text);
    // The unit caption's string id is chosen from the delay unit read above.
    SetDlgItemText(IDC_CALC_UNIT, LoadAppString(static_cast<UINT>(CalcUnitString(delayUnit))));
    if (CWnd* unit = GetDlgItem(IDC_CALC_UNIT)) unit->SetFont(&m_unitFont);
    CreateDialogFont(m_labelFont, layout.fonts.label);
    for (size_t c = 0; c < CHANNEL_COUNT; ++c) {
        const int label = res::CALC_LABEL_IDS[c];
        // Channel names are held as UTF-8 and converted to wide text for the label.
        SetDlgItemText(label, controls::Utf8ToWide(m_calc.m_channelNames[c]));
        if (CWnd* item = GetDlgItem(label)) item->SetFont(&m_labelFont);
        m_distanceEdits[c].SetFont(&m_labelFont);
    }
    CreateDialogFont(m_titleFont, layout.fonts.title);
    SetDlgItemText(IDC_CALC_TITLE, LoadAppString(IDS_DELAY_CALC));
    if (CWnd* title = GetDlgItem(IDC_CALC_TITLE)) title->SetFont(&m_titleFont);
    CreateDialogFont(m_buttonFont, layout.fonts.button);
    // Each SetValue takes the model lock itself to format its text, so this fill comes after the
    // block above has released the lock.
    const Distances& distances = m_calc.DistancesFor(maxDelay);
    for (size_t c = 0; c < CHANNEL_COUNT; ++c) m_distanceEdits[c].SetValue(distances[c]);
    // The layout is applied last, once every font and text has been set.
    ApplyDialogLayout(*this, layout);
    return TRUE;
}

void CDialogDelayCale::OnKillFocusDistance(UINT id)
{
    // IndexIn gives a negative index for an id outside CALC_DISTANCE_IDS, and that id is ignored.
    const int c = res::IndexIn(res::CALC_DISTANCE_IDS, static_cast<int>(id));
    if (c < 0) return;
    CEditDelayCale& box = m_distanceEdits[c];
    std::string text = controls::WindowTextUtf8(box);
    {
        const auto lock = controls::LockModel();
        // ParseDelay reads the unit and the largest delay from the model, so the lock covers the
        // call. When the text is rejected, the box's current value is formatted again, so an
        // invalid entry reverts to the last good value.
        if (!ParseDelay(box.GetValuePtr(), text, g_model.delayUnit, g_model.maxDelay))
            FormatDelay(box.GetValue(), text, g_model.delayUnit);
    }
    // The text goes back into the box after the lock is released.
    box.SetWindowText(controls::Utf8ToWide(text));
}

void CDialogDelayCale::OnCalculate()
{
    Distances d{};
    for (size_t c = 0; c < CHANNEL_COUNT; ++c) d[c] = m_distanceEdits[c].GetValue();
    CWnd* main = AfxGetMainWnd();
    // Without a main window nothing is sent, although the distances have already been read.
    if (!main) return;
    for (const DelayCalcMessage& m : CalculateDelays(d))
        main->SendMessage(WM_DELAY_CALC_RESULT, m.wParam, static_cast<LPARAM>(m.lParam));
}

void CDialogDelayCale::OnReset()
{
    // The boxes are reloaded from what Reset returns. OnCalculate then sends the main window the
    // delays for those distances.
    const Distances& zero = m_calc.Reset();
    for (size_t c = 0; c < CHANNEL_COUNT; ++c) m_distanceEdits[c].SetValue(zero[c]);
    OnCalculate();
}

HBRUSH CDialogDelayCale::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (kind == CTLCOLOR_EDIT) {
        // Edit boxes get a black background with a text colour chosen by control id. Static
        // controls and buttons get transparent text. Every other kind goes to the base class.
        dc->SetTextColor(DelayCalcTextColour(id));
        dc->SetBkColor(RGB(0, 0, 0));
        return static_cast<HBRUSH>(m_blackBrush.GetSafeHandle());
    }
    if (kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN) return CSecondaryDialog::OnCtlColor(dc, control, kind);
    return TransparentText(dc, DelayCalcTextColour(id));
}

void CDialogDelayCale::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // A null item, or any control other than the two calculator buttons, is left to the base
    // class.
    if (!item || (id != IDC_CALC_RUN && id != IDC_CALC_RESET)) {
        CSecondaryDialog::OnDrawItem(id, item);
        return;
    }
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    StretchBitmap(item->hDC, item->rcItem, pressed ? res::TOOL_WIDE_PRESSED_BITMAPS[0] : res::TOOL_WIDE_NORMAL_BITMAPS[0]);
    CDC dc;
    // The wrapper only borrows the lent DC. Detach returns it before dc goes out of scope.
    dc.Attach(item->hDC);
    DrawCentredText(dc, item->rcItem, LoadAppString(id == IDC_CALC_RUN ? IDS_CALC_RUN : IDS_CALC_RESET), m_buttonFont,
                    pressed ? PRESSED_TEXT : NORMAL_TEXT);
    dc.Detach();
}

}  // namespace kestra
