/*
 * Builds the preset and channel-name dialogs on one base, CPresetDialogLook, which paints the dark
 * body, lets the body drag the window and owner-draws the push buttons. Subclasses change only
 * four virtual hooks: ButtonText names the buttons it draws, DrawOtherItem takes other owner-drawn
 * items, and KeepsSystemColours and OwnBrush pick a control's colours. The slot dialog reads its
 * names once in its constructor and keeps the combo index equal to the slot number. The delete
 * dialog holds the chosen presets as a bit mask, sends it through the device link and polls the
 * link on a timer for the processor's acknowledgement.
 */
#include "presets/win/preset_dialogs.h"

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "controls/bitmap_draw.h"
#include "controls/secondarydialog.h"
#include "presets/device_presets.h"
#include "presets/win/win_code_page.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"
#include "res/string_ids.h"

namespace kestra {

namespace {

constexpr COLORREF BODY_COLOUR = RGB(38, 37, 37);
constexpr COLORREF TEXT_COLOUR = RGB(153, 153, 153);
constexpr COLORREF PRESSED_TEXT_COLOUR = RGB(204, 204, 204);
constexpr COLORREF NAME_BOX_COLOUR = RGB(204, 204, 204);
// The push buttons' faces, pressed and normal, at every band.
constexpr int BUTTON_PRESSED_BITMAP = 278;
constexpr int BUTTON_NORMAL_BITMAP = 279;
// The acknowledgement is polled every 100 ms for as long as the delete dialog is open.
constexpr UINT DELETE_ACK_TIMER = 1;
constexpr UINT DELETE_ACK_TIMER_MS = 100;

// Kept in preset order: index i is preset i + 1, which PresetOfToggle and the mask bits depend on.
constexpr std::array<int, DELETABLE_PRESETS> DELETE_TOGGLE_IDS = {
    IDC_DELETE_PRESET1, IDC_DELETE_PRESET2, IDC_DELETE_PRESET3,
    IDC_DELETE_PRESET4, IDC_DELETE_PRESET5, IDC_DELETE_PRESET6};
constexpr std::array<int, DELETABLE_PRESETS> DELETE_NUMBER_IDS = {
    IDC_DELETE_NUMBER1, IDC_DELETE_NUMBER2, IDC_DELETE_NUMBER3,
    IDC_DELETE_NUMBER4, IDC_DELETE_NUMBER5, IDC_DELETE_NUMBER6};

// The DPI band of the horizontal DPI, used to index the per-band bitmap tables.
size_t Band() { return static_cast<size_t>(DpiBand(g_dpiX)); }

// Maps a toggle id to its preset, 1 to 6, and any other id to 0. For example, IDC_DELETE_PRESET3
// sits at index 2 and gives 3. DrawOtherItem treats 0 as "not a toggle".
int PresetOfToggle(UINT id)
{
    for (size_t i = 0; i < DELETE_TOGGLE_IDS.size(); ++i)
        if (DELETE_TOGGLE_IDS[i] == static_cast<int>(id))
            return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

CString DefaultChannelName(int channel)
{
    // An out-of-range channel gives an empty string instead of reading past the table.
    if (channel < 0 || channel >= CHANNEL_COUNT)
        return CString();
    return LoadAppString(static_cast<UINT>(res::CHANNEL_NAME_STRING_IDS[static_cast<size_t>(channel)]));
}

// ---- The shared look -----------------------------------------------------------

const MessageMap* CPresetDialogLook::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_NCHITTEST, &CPresetDialogLook::OnNcHitTest>(),
        Handle<WM_CTLCOLOR, &CPresetDialogLook::OnCtlColor>(),
        Handle<WM_DRAWITEM, &CPresetDialogLook::OnDrawItem>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CDialogEx>(rows);
    return &map;
}

CPresetDialogLook::CPresetDialogLook(UINT templateId, CWnd* parent) : CDialogEx(templateId, parent) {}

BOOL CPresetDialogLook::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_bodyBrush.CreateSolidBrush(BODY_COLOUR);
    // The labels' and buttons' face, in a character set that also draws the
    // Chinese texts of the string table.
    CSecondaryDialog::CreateDialogFont(m_labelFont, ScaleByDpi(12));
    CSecondaryDialog::CreateDialogFont(m_buttonFont, ScaleByDpi(12));
    return TRUE;
}

LRESULT CPresetDialogLook::OnNcHitTest(CPoint)
{
    // Any point of the body that reports client is turned into caption, so dragging there moves
    // the window. The controls answer their own hit tests.
    const LRESULT hit = Default();
    return hit == HTCLIENT ? HTCAPTION : hit;
}

// Picks the colours in order: the body brush for the dialog itself, the default for any kind other
// than statics and buttons, the system colours where a subclass asks for them, and otherwise grey
// text on either the control's own brush or a hollow brush that lets the body show through.
HBRUSH CPresetDialogLook::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    if (kind == CTLCOLOR_DLG)
        return m_bodyBrush;
    if (kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN)
        return reinterpret_cast<HBRUSH>(Default());
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (KeepsSystemColours(id))
        return reinterpret_cast<HBRUSH>(Default());
    dc->SetTextColor(TEXT_COLOUR);
    if (HBRUSH own = OwnBrush(id)) {
        // Reads the brush's colour so the text background matches the brush that fills the
        // control.
        LOGBRUSH face{};
        ::GetObjectW(own, sizeof face, &face);
        dc->SetBkColor(face.lbColor);
        return own;
    }
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
}

// The base draws only OK and Cancel; 0 means the button is not drawn here.
UINT CPresetDialogLook::ButtonText(int id) const
{
    return id == IDOK ? IDS_OK : id == IDCANCEL ? IDS_CANCEL : 0;
}

void CPresetDialogLook::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // DrawOtherItem gets the first chance; when it draws the item, the button path is skipped.
    // Default() then runs in every case, after any drawing.
    if (item && !DrawOtherItem(id, item)) {
        if (const UINT text = ButtonText(id)) {
            const bool pressed = (item->itemState & ODS_SELECTED) != 0;
            StretchBitmap(item->hDC, item->rcItem, pressed ? BUTTON_PRESSED_BITMAP : BUTTON_NORMAL_BITMAP);
            CDC dc;
            // Wraps the item's DC for the text helper, and is detached again before dc goes out of
            // scope.
            dc.Attach(item->hDC);
            CSecondaryDialog::DrawCentredText(dc, item->rcItem, LoadAppString(text), m_buttonFont,
                                              pressed ? PRESSED_TEXT_COLOUR : TEXT_COLOUR);
            dc.Detach();
        }
    }
    Default();
}

void CPresetDialogLook::SetLabel(int id, UINT stringId)
{
    SetDlgItemText(id, LoadAppString(stringId));
    if (CWnd* label = GetDlgItem(id))
        label->SetFont(&m_labelFont);
}

// A transparent static does not erase its own background, so without this, new text would be drawn
// over the old.
void CPresetDialogLook::RedrawControl(int id) { RedrawControlArea(*this, id); }

// ---- Save and load --------------------------------------------------------------

const MessageMap* CPresetSlotDialog::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        HandleControl<CBN_SELCHANGE, IDC_PRESET_SLOT_LIST, &CPresetSlotDialog::OnSelchangeSlot>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CPresetDialogLook>(rows);
    return &map;
}

CPresetSlotDialog::CPresetSlotDialog(SlotDialogKind kind, int slot, const std::array<NameBytes, PRESET_SLOTS>& names,
                                     CWnd* parent)
    : CPresetDialogLook(kind == SlotDialogKind::Save ? IDD_SAVE_MODE_TO_DSP : IDD_IMPORT_MODE_DSP, parent),
      m_kind(kind),
      m_slot(slot)
{
    // Every slot's name is converted once here, with the system's ANSI code page.
    for (size_t s = 0; s < names.size(); ++s)
        m_slotNames[s] = FromU16(FieldName(names[s], SystemCodePage()));
}

void CPresetSlotDialog::DoDataExchange(CDataExchange* dx)
{
    CPresetDialogLook::DoDataExchange(dx);
    // Only the save dialog exchanges and checks the name. The load dialog's box only shows the
    // stored name.
    if (m_kind != SlotDialogKind::Save)
        return;
    DDX_Text(dx, IDC_PRESET_NAME_EDIT, m_name);
    DDV_MaxChars(dx, m_name, PRESET_NAME_MAX_CHARS);
}

BOOL CPresetSlotDialog::OnInitDialog()
{
    CPresetDialogLook::OnInitDialog();
    // Made only for the load dialog, the only kind for which OwnBrush returns it.
    if (m_kind == SlotDialogKind::Load)
        m_nameBrush.CreateSolidBrush(NAME_BOX_COLOUR);
    const int list = IDC_PRESET_SLOT_LIST;
    // Default goes in at index 0 and "1" to "6" at 1 to 6, so the combo index equals the slot
    // number. For example, m_slot 3 selects "3".
    SendDlgItemMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadAppString(IDS_PRESET_DEFAULT).GetString()));
    for (const wchar_t* number : {L"1", L"2", L"3", L"4", L"5", L"6"})
        SendDlgItemMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(number));
    SendDlgItemMessage(list, CB_SETCURSEL, static_cast<WPARAM>(m_slot));
    ShowSlotName();
    const bool save = m_kind == SlotDialogKind::Save;
    SetLabel(save ? IDC_SAVE_SLOT_LABEL : IDC_IMPORT_SLOT_LABEL, IDS_CAPTION_ID);
    SetLabel(save ? IDC_SAVE_NAME_LABEL : IDC_IMPORT_NAME_LABEL, IDS_CAPTION_NAME);
    return TRUE;
}

void CPresetSlotDialog::ShowSlotName()
{
    // Out-of-range slots, such as CB_ERR (-1) from an empty selection, leave the name box
    // unchanged.
    if (m_slot >= 0 && m_slot < PRESET_SLOTS)
        SetDlgItemText(IDC_PRESET_NAME_EDIT, m_slotNames[static_cast<size_t>(m_slot)]);
}

void CPresetSlotDialog::OnSelchangeSlot()
{
    // The new selection becomes the value GetSelectedSlot returns.
    m_slot = static_cast<int>(SendDlgItemMessage(IDC_PRESET_SLOT_LIST, CB_GETCURSEL));
    ShowSlotName();
}

// The save dialog's name box is typed into: it keeps the system's colours.
bool CPresetSlotDialog::KeepsSystemColours(int id) const
{
    return id == IDC_PRESET_NAME_EDIT && m_kind == SlotDialogKind::Save;
}

// Load only: the read-only name box gets the light grey brush, and OnCtlColor sets the text
// background to the brush's colour.
HBRUSH CPresetSlotDialog::OwnBrush(int id)
{
    return id == IDC_PRESET_NAME_EDIT && m_kind == SlotDialogKind::Load ? static_cast<HBRUSH>(m_nameBrush) : nullptr;
}

// ---- Delete -----------------------------------------------------------------------

const MessageMap* CDialogDelectModeDsp::ClassMessageMap() noexcept
{
    // All six toggle ids go to one handler, which receives the id of the toggle that was clicked.
    static constexpr MsgEntry rows[] = {
        HandleControlIds<BN_CLICKED, DELETE_TOGGLE_IDS, &CDialogDelectModeDsp::OnTogglePreset>(),
        HandleCommand<IDC_DELETE_ALL, &CDialogDelectModeDsp::OnToggleAll>(),
        Handle<WM_TIMER, &CDialogDelectModeDsp::OnTimer>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CPresetDialogLook>(rows);
    return &map;
}

CDialogDelectModeDsp::CDialogDelectModeDsp(DeviceLink& link, CWnd* parent)
    : CPresetDialogLook(IDD_DELECT_MODE_DSP, parent), m_link(link)
{
}

BOOL CDialogDelectModeDsp::OnInitDialog()
{
    CPresetDialogLook::OnInitDialog();
    // The choice starts empty each time the dialog opens.
    m_deleteMask = 0;
    BeginDeletePresets(m_link);

    CBitmap off;
    // The toggles take the size of the off bitmap at the current band, or zero if it fails to
    // load. For a 40×20 bitmap, the numbers become 40×26 and the toggles 40×20.
    const CSize size = off.LoadBitmap(static_cast<UINT>(res::HIGH_MIX_OFF_BITMAPS[Band()])) ? off.GetSize() : CSize();
    off.DeleteObject();
    // Numbers first, then toggles: each resize raises the control, so the
    // toggles lie above the numbers where they overlap.
    const auto resize = [&](const std::array<int, DELETABLE_PRESETS>& ids, int height) {
        for (int id : ids)
            if (HWND control = GetDlgItemHandle(id))
                ::SetWindowPos(control, HWND_TOP, 0, 0, size.cx, height, SWP_NOMOVE | SWP_NOACTIVATE);
    };
    resize(DELETE_NUMBER_IDS, size.cy + 6);
    resize(DELETE_TOGGLE_IDS, size.cy);

    CSecondaryDialog::CreateDialogFont(m_statusFont, ScaleByDpi(12));
    if (CWnd* status = GetDlgItem(IDC_DELETE_STATUS))
        status->SetFont(&m_statusFont);
    // The status line starts as a single space, the same text SetStatus(0) writes.
    SetDlgItemText(IDC_DELETE_STATUS, L" ");
    SetTimer(DELETE_ACK_TIMER, DELETE_ACK_TIMER_MS);
    return TRUE;
}

void CDialogDelectModeDsp::SetStatus(UINT stringId)
{
    SetDlgItemText(IDC_DELETE_STATUS, stringId ? LoadAppString(stringId) : CString(L" "));
    RedrawControl(IDC_DELETE_STATUS);
}

void CDialogDelectModeDsp::RedrawToggles()
{
    for (int id : DELETE_TOGGLE_IDS)
        if (HWND toggle = GetDlgItemHandle(id))
            ::InvalidateRect(toggle, nullptr, TRUE);
}

void CDialogDelectModeDsp::OnTogglePreset(UINT id)
{
    // Flips the clicked preset's bit, bit preset − 1, and repaints only that toggle. It also
    // clears any earlier status message.
    m_deleteMask = TogglePreset(m_deleteMask, PresetOfToggle(id));
    if (HWND toggle = GetDlgItemHandle(static_cast<int>(id)))
        ::InvalidateRect(toggle, nullptr, TRUE);
    SetStatus(0);
}

void CDialogDelectModeDsp::OnToggleAll()
{
    // All can change every bit, so all six toggles are repainted.
    m_deleteMask = ToggleAllPresets(m_deleteMask);
    RedrawToggles();
}

void CDialogDelectModeDsp::OnOK()
{
    // With nothing chosen, the status line says so, and no box is shown and nothing is sent.
    if (m_deleteMask == 0) {
        SetStatus(IDS_DELETE_NOTHING_CHOSEN);
        return;
    }
    const int answer = AppMessageBox(m_hWnd, IDS_DELETE_CONFIRM, MB_OKCANCEL);
    // The answer is passed on whether or not it is OK. The dialog does not end here, so the user
    // can delete again.
    SendConfirmedDelete(m_link, m_deleteMask, answer == IDOK);
}

void CDialogDelectModeDsp::OnTimer(UINT_PTR id)
{
    // The success text appears once TakeDeleteAck reports it. Default() passes every timer on.
    if (id == DELETE_ACK_TIMER && TakeDeleteAck(m_link))
        SetStatus(IDS_DELETE_SUCCESS);
    Default();
}

UINT CDialogDelectModeDsp::ButtonText(int id) const
{
    switch (id) {
    case IDOK: return IDS_OK;
    // Cancel is labelled QUIT here, and the All button is drawn too.
    case IDCANCEL: return IDS_QUIT;
    case IDC_DELETE_ALL: return IDS_DELETE_ALL;
    default: return 0;
    }
}

bool CDialogDelectModeDsp::DrawOtherItem(int id, LPDRAWITEMSTRUCT item)
{
    const int preset = PresetOfToggle(static_cast<UINT>(id));
    if (preset == 0)
        return false;
    // For example, preset 3 with mask 0b100 tests bit 2, is chosen, and gets the "on" bitmap.
    const bool chosen = (m_deleteMask >> (preset - 1)) & 1;
    StretchBitmap(item->hDC, item->rcItem, (chosen ? res::HIGH_MIX_ON_BITMAPS : res::HIGH_MIX_OFF_BITMAPS)[Band()]);
    return true;
}

// ---- Rename a channel ----------------------------------------------------------

const MessageMap* CSaveChannelName::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        HandleCommand<IDOK, &CSaveChannelName::OnOkButton>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CPresetDialogLook>(rows);
    return &map;
}

CSaveChannelName::CSaveChannelName(int channel, const NameBytes& field, CWnd* parent)
    : CPresetDialogLook(IDD_SAVE_CHANNEL_NAME, parent),
      m_channel(channel),
      m_currentName(FromU16(FieldName(field, SystemCodePage())))
{
}

void CSaveChannelName::DoDataExchange(CDataExchange* dx)
{
    CPresetDialogLook::DoDataExchange(dx);
    DDX_Text(dx, IDC_NEW_CHANNEL_NAME, m_newName);
    DDV_MaxChars(dx, m_newName, CHANNEL_NAME_MAX_CHARS);
}

BOOL CSaveChannelName::OnInitDialog()
{
    CPresetDialogLook::OnInitDialog();
    SetLabel(IDC_CURRENT_CHANNEL_LABEL, IDS_CURRENT_CHANNEL_NAME);
    SetLabel(IDC_NEW_CHANNEL_LABEL, IDS_ENTER_CHANNEL_NAME);
    const CString defaultName = DefaultChannelName(m_channel);
    // The title is always the default name, even when the channel has a stored name of its own.
    SetWindowText(defaultName);
    // An empty stored name falls back to the default name.
    SetDlgItemText(IDC_CURRENT_CHANNEL_NAME, m_currentName.IsEmpty() ? defaultName : m_currentName);
    if (CWnd* edit = GetDlgItem(IDC_NEW_CHANNEL_NAME))
        edit->SetFocus();
    // FALSE keeps the focus set on the edit box just above. TRUE would let the system move it to
    // the first control.
    return FALSE;
}

void CSaveChannelName::OnOkButton()
{
    // Validation runs here. A name longer than CHANNEL_NAME_MAX_CHARS keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    GetDlgItemText(IDC_NEW_CHANNEL_NAME, m_newName);
    EndDialog(IDOK);
}

// The read-only box of the current name keeps the system's colours.
bool CSaveChannelName::KeepsSystemColours(int id) const { return id == IDC_CURRENT_CHANNEL_NAME; }

}  // namespace kestra
