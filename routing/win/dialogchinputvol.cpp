/*
 * Runs the modal mix-level dialog. On opening it computes a layout from the model under the model
 * mutex. Then, with drawing paused, it places, labels and skins each cell's box and slider from
 * that layout. After that, step, commit and focus messages from the boxes and slider scrolls go to
 * MixLevelStepped, MixLevelCommitted, MixSliderMoved or MixNavigationTarget, with the mutex held
 * around model access. Any returned cell view is applied to the controls by window handle.
 * Painting and control colours read the source and device type again on each call.
 */
#include "routing/win/dialogchinputvol.h"

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app/messages.h"
#include "channels/win/delay_dialog_frame.h"
#include "controls/model_lock.h"
#include "framework/resources.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

// The InputChannel of a single-bit mask.
int InputOf(uint32_t mask)
{
    int input = 0;
    while (input < INPUT_COUNT - 1 && mask != 1u << input) ++input;
    // The last input is never tested, so mask 0 or a multi-bit mask returns INPUT_COUNT - 1 and
    // stays inside the id tables.
    return input;
}

// Suspends the dialog's drawing while its controls move, when it is on
// screen (a hidden window draws nothing, and WM_SETREDRAW would show it).
class RedrawPause {
public:
    // Visibility is sampled once here, and the destructor undoes only a pause this object made.
    explicit RedrawPause(CWnd& w) : m_wnd(w), m_paused(w.IsWindowVisible() != FALSE)
    {
        if (m_paused) m_wnd.SetRedraw(FALSE);
    }
    ~RedrawPause()
    {
        if (!m_paused) return;
        m_wnd.SetRedraw(TRUE);
        // Turning drawing back on does not repaint by itself, so the whole dialog, children and
        // frame included, is invalidated and erased.
        m_wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    }
    // Copies are deleted: each copy would re-enable drawing on its own.
    RedrawPause(const RedrawPause&) = delete;
    RedrawPause& operator=(const RedrawPause&) = delete;

private:
    CWnd& m_wnd;
    bool m_paused;
};

void Place(HWND item, const LayoutRect& r, UINT flags)
{
    ::SetWindowPos(item, nullptr, r.x, r.y, r.w, r.h, flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

const MessageMap* CDialogChInputVol::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        HandleControl<BN_CLICKED, IDOK, &CDialogChInputVol::OnBnClickedOk>(),
        Handle<WM_CTLCOLOR, &CDialogChInputVol::OnCtlColor>(),
        Handle<WM_PAINT, &CDialogChInputVol::OnPaint>(),
        HandleMessage<WM_LEVEL_STEP, &CDialogChInputVol::OnLevelStep>(),
        HandleMessage<WM_LEVEL_COMMIT, &CDialogChInputVol::OnLevelCommit>(),
        Handle<WM_HSCROLL, &CDialogChInputVol::OnHScroll>(),
        HandleMessage<WM_EDIT_FOCUS, &CDialogChInputVol::OnEditFocus>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CSecondaryDialog>(rows);
    return &map;
}

CDialogChInputVol::CDialogChInputVol(const CString (&names)[CHANNEL_COUNT], CWnd* parent,
                                     std::recursive_mutex* modelMutex)
    : CSecondaryDialog(IDD_INPUT_VOL, parent, DelayDialogLook(IDC_MIX_TITLE, RGB(153, 153, 153))),
      m_modelMutex(modelMutex)
{
    for (int c = 0; c < CHANNEL_COUNT; ++c) m_channelNames[c] = names[c];
    // The template's dialog units, and so the row labels' size, as on a
    // screen of the program's DPI.
    m_template = fw::DialogTemplateForDpi(AfxGetResourceHandle(), IDD_INPUT_VOL, AfxGetResourceLanguage(), g_dpiX);
    // When no template comes back, m_lpDialogTemplate is left as the base constructor set it.
    if (!m_template.empty()) m_lpDialogTemplate = reinterpret_cast<const DLGTEMPLATE*>(m_template.data());
}

CDialogChInputVol::~CDialogChInputVol() = default;

CDialogChInputVol::Source CDialogChInputVol::ReadSource() const
{
    // Without a mutex the read is unlocked, and the empty unique_lock releases nothing on return.
    std::unique_lock<std::recursive_mutex> lock;
    if (m_modelMutex) lock = std::unique_lock(*m_modelMutex);
    return {g_model.inputSource, g_model.deviceType};
}

void CDialogChInputVol::DoDataExchange(CDataExchange* dx)
{
    CSecondaryDialog::DoDataExchange(dx);
    // Every output-by-input cell is bound, hidden ones included, so the later loops can index any
    // cell.
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int b = 0; b < INPUT_COUNT; ++b) {
            DDX_Control(dx, res::MIX_EDIT_IDS[At(o)][At(b)], m_cellEdits[o][b]);
            DDX_Control(dx, res::MIX_SLIDER_IDS[At(o)][At(b)], m_cellSliders[o][b]);
        }
}

BOOL CDialogChInputVol::OnInitDialog()
{
    CSecondaryDialog::OnInitDialog();
    const Source s = ReadSource();
    MixDialogInput in;
    in.deviceType = s.deviceType;
    in.dpi = g_dpiX;
    in.source = s.source;
    in.closeBitmap = DelayDialogCloseSize();
    CRect label;
    // The first row label is measured before anything moves, and that size feeds the layout.
    if (HWND first = GetDlgItemHandle(res::MIX_ROW_LABEL_IDS[0][0])) ::GetWindowRect(first, &label);
    in.rowLabel = {label.Width(), label.Height()};
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (m_modelMutex) lock = std::unique_lock(*m_modelMutex);
        // The lock keeps a reply thread from changing the model halfway through the layout.
        m_layout = LayOutMixDialog(g_model, in);
    }
    {
        // All resizing and placing happens while drawing is paused, and the pause's end repaints
        // the dialog once.
        RedrawPause pause(*this);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_layout.client.cx, m_layout.client.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_blackBrush.CreateSolidBrush(RGB(0, 0, 0));
        InitCloseButton();
        InitLabels();
        InitCellEdits();
        InitCellSliders();
    }
    // A firstFocus of 0 means no box takes the first focus.
    if (m_layout.firstFocus != 0) {
        if (HWND box = GetDlgItemHandle(m_layout.firstFocus)) {
            ::SendMessageW(box, EM_SETSEL, 0, -1);
            ::SetFocus(box);
        }
    }
    // FALSE tells the dialog manager that the focus was set here.
    return FALSE;
}

void CDialogChInputVol::InitCloseButton()
{
    // After the dialog took its size: the corner is the new one.
    PlaceCloseButton();
}

void CDialogChInputVol::InitLabels()
{
    CreateDialogFont(m_headerFont, m_layout.headerFont);
    CreateDialogFont(m_rowLabelFont, m_layout.rowLabelFont);
    SetDlgItemText(IDC_MIX_TITLE, LoadAppString(IDS_INPUT_VOL));
    if (CWnd* title = GetDlgItem(IDC_MIX_TITLE)) title->SetFont(&m_headerFont, FALSE);
    for (int o = 0; o < CHANNEL_COUNT; ++o) {
        // The layout must hold a place for every id looked up here, since Find's result is
        // dereferenced without a check.
        const MixPlace& p = *m_layout.Find(res::MIX_COLUMN_LABEL_IDS[At(o)]);
        CWnd* header = GetDlgItem(p.id);
        if (!header) continue;
        header->SetFont(&m_headerFont, FALSE);
        header->SetWindowText(m_channelNames[o]);
        Place(header->GetSafeHwnd(), p.rect, 0);
        if (!p.shown) header->ShowWindow(SW_HIDE);
    }
    for (int b = 0; b < INPUT_COUNT; ++b) {
        const MixPlace& p = *m_layout.Find(res::MIX_ROW_LABEL_IDS[0][At(b)]);
        CWnd* label = GetDlgItem(p.id);
        if (!label) continue;
        label->SetFont(&m_rowLabelFont, FALSE);
        // A stringId of 0 keeps the template's text.
        if (p.stringId) label->SetWindowText(LoadAppString(static_cast<UINT>(p.stringId)));
        // Row labels keep their measured size (SWP_NOSIZE) and take only the layout's position,
        // unlike the headers.
        if (p.shown)
            Place(label->GetSafeHwnd(), p.rect, SWP_NOSIZE);
        else
            label->ShowWindow(SW_HIDE);
    }
}

void CDialogChInputVol::InitCellEdits()
{
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int b = 0; b < INPUT_COUNT; ++b) {
            CEditGain& box = m_cellEdits[o][b];
            const MixPlace& p = *m_layout.Find(res::MIX_EDIT_IDS[At(o)][At(b)]);
            // Each box gets its output and its input mask; input 3, for example, gives mask 8.
            box.SetChannel(o, static_cast<int>(1u << b));
            // No margins inside the box: at 192 dpi a level such as "-12dB"
            // in the template font fills all but two pixels of it.
            box.SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
            box.SetWindowText(controls::Utf8ToWide(p.text));
            if (p.shown) {
                Place(box.GetSafeHwnd(), p.rect, 0);
                box.EnableWindow(p.enabled);
            } else {
                // Hidden boxes still take the layout's size but keep their template position.
                Place(box.GetSafeHwnd(), p.rect, SWP_NOMOVE);
                box.ShowWindow(SW_HIDE);
            }
        }
}

void CDialogChInputVol::InitCellSliders()
{
    const MixSliderSkin& skin = m_layout.skin;
    // These three pictures are shared by all sliders; the lit strip marks the cells the layout
    // flags as lit.
    m_plainStrip = std::make_shared<CNewSliderItem>(static_cast<UINT>(skin.plainStrip), 0, 0);
    m_litStrip = std::make_shared<CNewSliderItem>(static_cast<UINT>(skin.litStrip), 0, 0);
    // One frame, the whole thumb picture.
    m_thumb = std::make_shared<CNewSliderItem>(static_cast<UINT>(skin.thumb), 0, 0);
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int b = 0; b < INPUT_COUNT; ++b) {
            CNewSliderCtrl& slider = m_cellSliders[o][b];
            const MixPlace& p = *m_layout.Find(res::MIX_SLIDER_IDS[At(o)][At(b)]);
            slider.SetPos(p.position);
            // FALSE skips an immediate repaint, which the end of the redraw pause provides.
            slider.SetRange(0, MIX_LEVEL_OFF, FALSE);
            slider.SetLineSize(1);
            if (!p.shown) {
                // Never seen: no skin and no thumb window for it.
                slider.ShowWindow(SW_HIDE);
                continue;
            }
            // Placed at the strip's size first, so that the track pictures
            // need no second sizing and the thumb window is made where the
            // native thumb already stands: the first paint moves nothing.
            Place(slider.GetSafeHwnd(), p.rect, 0);
            slider.SetTrackImages(p.lit ? m_litStrip : m_plainStrip, m_plainStrip, false);
            slider.SetThumbOffset(skin.thumbOffset);
            slider.SetThumbImage(m_thumb);
            slider.EnableWindow(p.enabled);
        }
}

void CDialogChInputVol::PaintActiveBand(CDC* dc, CRect client)
{
    const Source s = ReadSource();
    // The band comes from the current source, not from the opening layout, so it follows a source
    // change at the next paint; a zero height draws nothing.
    const LayoutRect r = MixActiveBand(s.deviceType, g_dpiX, s.source, {client.Width(), client.Height()});
    if (dc && r.h > 0) dc->FillSolidRect(r.x, r.y, r.w, r.h, MIX_BAND_COLOUR);
}

// Each of these wrappers takes a fresh locked reading, so its answer follows the model as it is
// now.
uint8_t CDialogChInputVol::FirstActiveRow() { return kestra::FirstActiveRow(ReadSource().source); }

uint8_t CDialogChInputVol::LastActiveRow()
{
    const Source s = ReadSource();
    return kestra::LastActiveRow(s.source, s.deviceType);
}

uint8_t CDialogChInputVol::LastChannelIndex() { return kestra::LastChannelIndex(ReadSource().deviceType); }

int CDialogChInputVol::GetRowLabelSource(int controlId)
{
    const Source s = ReadSource();
    return kestra::GetRowLabelSource(controlId, s.source, s.deviceType);
}

void CDialogChInputVol::OnPaint()
{
    CPaintDC dc(this);
    PaintFrame(dc);
    CRect client;
    GetClientRect(&client);
    PaintActiveBand(&dc, client);
}

HBRUSH CDialogChInputVol::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // The default handling runs for every kind, and its brush is returned for all kinds except
    // edit, list box, static and button.
    const HBRUSH base = reinterpret_cast<HBRUSH>(Default());
    if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
        dc->SetTextColor(MIX_EDIT_TEXT_COLOUR);
        dc->SetBkColor(RGB(0, 0, 0));
        // Edits and list boxes are drawn the same way whatever the source.
        return m_blackBrush;
    }
    if (kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN) return base;
    const Source s = ReadSource();
    const bool enabled = control && control->IsWindowEnabled();
    // A null control is passed on as id 0.
    const MixStaticColour c = MixDialogStaticColour(control ? control->GetDlgCtrlID() : 0, enabled, s.source,
                                                    s.deviceType);
    dc->SetTextColor(c.text);
    if (c.opaqueBlack) {
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(RGB(0, 0, 0));
        return m_blackBrush;
    }
    dc->SetBkMode(TRANSPARENT);
    // With no brush and a transparent mode, the dialog's painted background shows through the
    // static, active band included.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

void CDialogChInputVol::ApplyCellView(const MixCellView& view)
{
    // By window handle: a control already destroyed with the dialog is none.
    if (view.sliderPosition) {
        if (HWND slider = GetDlgItemHandle(view.sliderId)) {
            ::SendMessageW(slider, TBM_SETPOS, TRUE, *view.sliderPosition);
            ::InvalidateRect(slider, nullptr, TRUE);
        }
    }
    HWND box = GetDlgItemHandle(view.editId);
    if (!box) return;
    ::SetWindowTextW(box, controls::Utf8ToWide(view.text).GetString());
    // All of it, without scrolling the caret into view.
    if (view.selectAll) ::SendMessageW(box, EM_SETSEL, 0, -1);
}

LRESULT CDialogChInputVol::OnLevelStep(WPARAM output, LPARAM mask)
{
    const auto o = static_cast<int>(output);
    const auto m = static_cast<uint32_t>(mask);
    // Messages that arrive after the window is gone, or that name no mix cell, are ignored.
    if (!m_hWnd || !IsMixCell(o, m)) return 0;
    // IsMixCell has accepted the mask, so InputOf finds its bit.
    const int input = InputOf(m);
    HWND slider = GetDlgItemHandle(res::MIX_SLIDER_IDS[At(o)][At(input)]);
    CString text;
    // A missing slider is passed as null, so only the text is refreshed.
    RefreshMixCell(slider ? &m_cellSliders[o][input] : nullptr, text, o, m);
    if (HWND box = GetDlgItemHandle(res::MIX_EDIT_IDS[At(o)][At(input)])) ::SetWindowTextW(box, text.GetString());
    return 0;
}

LRESULT CDialogChInputVol::OnLevelCommit(WPARAM output, LPARAM mask)
{
    const auto o = static_cast<int>(output);
    const auto m = static_cast<uint32_t>(mask);
    if (!m_hWnd || !IsMixCell(o, m)) return 0;
    // The box may be going away with the dialog: nothing to read then.
    HWND box = GetDlgItemHandle(res::MIX_EDIT_IDS[At(o)][At(InputOf(m))]);
    if (!box) return 0;
    // The text is read before the lock is taken, and only MixLevelCommitted runs under it.
    const std::string text = controls::WindowTextUtf8(*CWnd::FromHandle(box));
    std::optional<MixCellView> view;
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (m_modelMutex) lock = std::unique_lock(*m_modelMutex);
        view = MixLevelCommitted(g_model, o, m, text);
    }
    // With no view back, the controls are left as they are.
    if (view) ApplyCellView(*view);
    return 0;
}

void CDialogChInputVol::OnHScroll(UINT, UINT, CWnd* bar)
{
    // Only sliders that are children of this dialog are handled; any other scroll gets the default
    // processing alone.
    if (bar && ::IsWindow(bar->GetSafeHwnd()) && ::GetParent(bar->GetSafeHwnd()) == m_hWnd) {
        // The position is read from the control itself rather than taken from the notification's
        // pos argument.
        const int position = static_cast<int>(::SendMessageW(bar->GetSafeHwnd(), TBM_GETPOS, 0, 0));
        std::optional<MixCellView> view;
        {
            std::unique_lock<std::recursive_mutex> lock;
            if (m_modelMutex) lock = std::unique_lock(*m_modelMutex);
            view = MixSliderMoved(g_model, bar->GetDlgCtrlID(), position);
        }
        if (view) ApplyCellView(*view);
    }
    // Default runs for every scroll, handled or not.
    Default();
}

LRESULT CDialogChInputVol::OnEditFocus(WPARAM key, LPARAM)
{
    const HWND focus = ::GetFocus();
    // Only a focused child of this dialog starts a move.
    if (!focus || ::GetParent(focus) != m_hWnd) return 0;
    // One reading of the source for both ends of the walk.
    const Source s = ReadSource();
    // key picks the direction, and an empty target ends the move.
    const auto target = MixNavigationTarget(static_cast<int>(key), ::GetDlgCtrlID(focus), s.source, s.deviceType);
    if (!target) return 0;
    // The target box gets WM_EDIT_FOCUS itself rather than being focused from here.
    if (HWND box = GetDlgItemHandle(*target)) ::SendMessageW(box, WM_EDIT_FOCUS, 0, 0);
    return 0;
}

void RefreshMixCell(CNewSliderCtrl* slider, CString& text, int output, uint32_t mask)
{
    std::optional<MixCellView> view;
    {
        // As a free function with no dialog behind it, this takes the shared model lock instead of
        // a dialog's mutex pointer.
        const auto lock = controls::LockModel();
        view = MixLevelStepped(g_model, output, mask);
    }
    // Without a view, neither the slider nor text is touched, so text keeps the value the caller
    // passed in.
    if (!view) return;
    if (slider && view->sliderPosition) {
        slider->SetPos(*view->sliderPosition);
        slider->Invalidate(TRUE);
    }
    text = controls::Utf8ToWide(view->text);
}

void CKestraDlg::OnBnClickedInputVol()
{
    const ChannelNames names = ChannelNamesOf(m_link);
    CString wide[CHANNEL_COUNT];
    // The names are converted from UTF-8 before the dialog copies them.
    for (int c = 0; c < CHANNEL_COUNT; ++c) wide[c] = controls::Utf8ToWide(names[At(c)]);
    // The dialog has no parent window, and it gets the link's model mutex for its model reads and
    // writes.
    CDialogChInputVol dialog(wide, nullptr, &m_link.ModelMutex());
    dialog.DoModal();
}

}  // namespace kestra
