/*
 * Runs the Setup dialog. It unpacks the power word when it is built, sizes and places its controls
 * from SetupDialogLayout, and keeps the mix volume, the power-save flag, the power-save seconds
 * and the auto-mute index as members. Steps and commits from the two edit boxes arrive as custom
 * messages and go through the rules of setup.h. Every change goes at once to the main window: the
 * volume as WM_HIGH_MIX_LEVEL, the power settings packed into one word under SETUP_POWER. The
 * action buttons close the dialog before handing their action on; the language choice is only
 * saved to the file.
 */
#include "presets/win/dialogsetup.h"

#include <string>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app/language.h"
#include "app/messages.h"
#include "controls/bitmap_draw.h"
#include "controls/model_lock.h"
#include "framework/app.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

// COLORREF keeps red in its lowest byte, so these hex literals read blue, green, red from left to
// right.
constexpr COLORREF TITLE_TEXT_COLOUR = 0x252526;
constexpr COLORREF TEXT_COLOUR = 0x999999;
constexpr COLORREF BOX_TEXT_COLOUR = 0xEEB700;
constexpr COLORREF BLACK = RGB(0, 0, 0);

// The order here is the combo's index, which g_languageIndex selects and SaveLanguageChoice
// receives.
constexpr UINT LANGUAGE_ITEMS[] = {IDS_LANGUAGE_AUTO,  IDS_LANGUAGE_CHINESE, IDS_LANGUAGE_ENGLISH,
                                   IDS_LANGUAGE_GERMAN, IDS_LANGUAGE_FRENCH, IDS_LANGUAGE_ITALIAN};

struct ActionButton {
    int id;
    UINT caption;
};
// OnDrawItem draws each of these ids with the button bitmap and its caption.
constexpr ActionButton ACTION_BUTTONS[] = {
    {IDC_SETUP_FIRMWARE, IDS_SETUP_FIRMWARE_UPDATE},
    {IDC_SETUP_FACTORY_RESET, IDS_SETUP_FACTORY_RESET},
    {IDC_SETUP_ABOUT, IDS_ABOUTBOX},
};

int Band() { return DpiBand(g_dpiX); }

SecondaryDialogLook SetupLook()
{
    SecondaryDialogLook look;
    look.dpiBand = Band();
    look.titleHeight = g_dialogTitleHeight;
    look.titleId = IDC_SETUP_TITLE;
    look.staticColour = TEXT_COLOUR;
    look.closeButton = true;
    return look;
}

// Takes the box text as raw UTF-16 code units; this relies on wchar_t being 16 bits, as it is on
// Windows.
std::u16string BoxText(const CWnd& box)
{
    CString text;
    box.GetWindowText(text);
    return std::u16string(reinterpret_cast<const char16_t*>(text.GetString()), static_cast<size_t>(text.GetLength()));
}

// The whole text selected, the caret not scrolled into view.
void SelectAll(CWnd& box) { box.SendMessage(EM_SETSEL, 0, -1); }

// SendMessage, so the main window has handled the message before this returns; with no main window
// the message is dropped.
void SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(message, wParam, lParam);
}

}  // namespace

const MessageMap* CDialogSetup::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_CTLCOLOR, &CDialogSetup::OnCtlColor>(),
        Handle<WM_DRAWITEM, &CDialogSetup::OnDrawItem>(),
        HandleControl<BN_CLICKED, IDC_SETUP_FIRMWARE, &CDialogSetup::OnFirmwareUpdate>(),
        HandleControl<BN_CLICKED, IDC_SETUP_FACTORY_RESET, &CDialogSetup::OnFactoryReset>(),
        HandleControl<BN_CLICKED, IDC_SETUP_ABOUT, &CDialogSetup::OnAboutButton>(),
        HandleMessage<WM_LEVEL_STEP, &CDialogSetup::OnLevelStep>(),
        HandleMessage<WM_LEVEL_COMMIT, &CDialogSetup::OnLevelCommit>(),
        HandleControl<CBN_SELCHANGE, IDC_SETUP_LANGUAGE, &CDialogSetup::OnLanguageChange>(),
        HandleControl<CBN_SELCHANGE, IDC_SETUP_AUTO_MUTE, &CDialogSetup::OnAutoMuteChange>(),
        HandleControl<BN_CLICKED, IDC_SETUP_POWER_SWITCH, &CDialogSetup::OnPowerSaveToggle>(),
        HandleMessage<WM_SECONDS_STEP, &CDialogSetup::OnSecondsStep>(),
        HandleMessage<WM_SECONDS_COMMIT, &CDialogSetup::OnSecondsCommit>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CSecondaryDialog>(rows);
    return &map;
}

// Only the values are stored here; the controls do not exist yet, and OnInitDialog shows the
// values.
CDialogSetup::CDialogSetup(int mixVolume, unsigned powerWord, CWnd* parent)
    : CSecondaryDialog(IDD_SETUP, parent, SetupLook()), m_mixVolume(mixVolume)
{
    const PowerSettings power = UnpackPowerWord(powerWord);
    m_powerSaveOn = power.powerSaveOn;
    m_powerSaveSeconds = power.powerSaveSeconds;
    m_autoMuteIndex = power.autoMuteIndex;
}

void CDialogSetup::DoDataExchange(CDataExchange* dx)
{
    CSecondaryDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SETUP_MIX_VOLUME, m_editMixVolume);
    DDX_Control(dx, IDC_SETUP_LANGUAGE, m_comboLanguage);
    DDX_Control(dx, IDC_SETUP_AUTO_MUTE, m_comboAutoMute);
    DDX_Control(dx, IDC_SETUP_SECONDS, m_editSeconds);
}

BOOL CDialogSetup::OnInitDialog()
{
    CSecondaryDialog::OnInitDialog();
    // A processor identifying itself sets both from the link's reply thread.
    int deviceType, firmwareDate;
    {
        // The lock is held only while the two fields are copied, so the layout is worked out
        // without it.
        const auto lock = controls::LockModel();
        deviceType = g_model.deviceType;
        firmwareDate = g_model.firmwareDate;
    }
    const SetupLayout layout = SetupDialogLayout(g_dpiX, deviceType, firmwareDate,
                                                 ResourceBitmapSize(res::DIALOG_CLOSE_NORMAL_BITMAPS[static_cast<size_t>(Band())]));
    // Kept so that later toggles enable the seconds box by the same gate.
    m_gate = layout.gate;
    // Resizes the dialog to the layout's size and keeps its position.
    SetWindowPos(nullptr, 0, 0, layout.client.cx, layout.client.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Created before any control asks for its colours, since OnCtlColor returns this brush.
    m_blackBrush.CreateSolidBrush(BLACK);
    ShowMixVolume();
    ShowPowerSaveSeconds();
    if (HWND close = GetDlgItemHandle(IDCANCEL))
        ::SetWindowPos(close, nullptr, layout.close.x, layout.close.y, layout.close.w, layout.close.h,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    FillCombos(layout);

    CreateDialogFont(m_titleFont, layout.titleFontHeight);
    CreateDialogFont(m_labelFont, layout.labelFontHeight);
    CreateDialogFont(m_buttonFont, ScaleByDpi(12));
    SetDlgItemText(IDC_SETUP_TITLE, LoadAppString(IDS_SETUP_TITLE));
    if (CWnd* title = GetDlgItem(IDC_SETUP_TITLE)) title->SetFont(&m_titleFont);
    const std::pair<int, UINT> labels[] = {{IDC_SETUP_MIX_LABEL, IDS_SETUP_MIX_VOLUME},
                                           {IDC_SETUP_LANGUAGE_LABEL, IDS_SETUP_LANGUAGE},
                                           {IDC_SETUP_AUTO_MUTE_LABEL, IDS_SETUP_AUTO_MUTE},
                                           {IDC_SETUP_POWER_SAVE_LABEL, IDS_SETUP_POWER_SAVE}};
    for (auto [id, text] : labels) {
        SetDlgItemText(id, LoadAppString(text));
        if (CWnd* label = GetDlgItem(id)) label->SetFont(&m_labelFont);
    }

    // Runs after the combos, fonts and texts are set: it moves, hides and disables controls by the
    // layout's lists.
    ApplyLayout(layout);
    m_editMixVolume.SendMessage(EM_SETSEL, 0, -1);
    m_editMixVolume.SetFocus();
    // FALSE because focus was set explicitly; TRUE would let the dialog manager move it to the
    // first control.
    return FALSE;
}

void CDialogSetup::FillCombos(const SetupLayout& layout)
{
    for (UINT id : LANGUAGE_ITEMS) m_comboLanguage.AddItem(LoadAppString(id), 0, TEXT_COLOUR);
    m_comboAutoMute.AddItem(LoadAppString(IDS_AUTO_MUTE_OFF), 0, TEXT_COLOUR);
    // Entries 1 to 5 come from AUTO_MUTE_DELAY_TEXTS; index 0 is the OFF string from the string
    // table.
    for (int i = 1; i < AUTO_MUTE_CHOICES; ++i)
        m_comboAutoMute.AddItem(CString(AUTO_MUTE_DELAY_TEXTS[i]), 0, TEXT_COLOUR);
    for (CMyComboBox* combo : {&m_comboLanguage, &m_comboAutoMute}) {
        combo->SetItemFont(layout.comboFontHeight, DIALOG_FONT_FACE);
        combo->SetColors(0x252526, 0x252526, 0x18181A, 0x252526, 0x252526);
        combo->SetButtonImages(static_cast<UINT>(layout.comboDropPng), static_cast<UINT>(layout.comboDropPng));
        // Item index -1 sets the height of the combo's selection field, not of the list items.
        combo->SetItemHeight(-1, static_cast<UINT>(layout.comboFieldHeight));
    }
    m_comboLanguage.SetCurSel(g_languageIndex);
    // An index beyond the list leaves the combo without a selection.
    m_comboAutoMute.SetCurSel(m_autoMuteIndex < AUTO_MUTE_CHOICES ? m_autoMuteIndex : -1);
}

void CDialogSetup::ApplyLayout(const SetupLayout& layout)
{
    // The list is empty while the rows are hidden; an id with no control is skipped.
    for (const SetupPlace& p : layout.places)
        if (HWND item = GetDlgItemHandle(p.id))
            ::SetWindowPos(item, nullptr, p.rect.x, p.rect.y, p.rect.w, p.rect.h, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : layout.hidden)
        if (HWND item = GetDlgItemHandle(id)) ::ShowWindow(item, SW_HIDE);
    for (int id : layout.disabled)
        if (HWND item = GetDlgItemHandle(id)) ::EnableWindow(item, FALSE);
    // Only with the rows fully offered does the seconds box follow power save; under the other
    // gates it keeps what the hidden and disabled lists set.
    if (layout.gate == SetupGate::Rows)
        if (HWND seconds = GetDlgItemHandle(IDC_SETUP_SECONDS))
            ::EnableWindow(seconds, SecondsBoxEnabled(m_gate, Power()));
}

// ---- Drawing ---------------------------------------------------------------------

HBRUSH CDialogSetup::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // A message with no control gets id 0, so it takes the plain text colour.
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (kind == CTLCOLOR_STATIC || kind == CTLCOLOR_BTN) {
        dc->SetTextColor(id == IDC_SETUP_TITLE ? TITLE_TEXT_COLOUR : TEXT_COLOUR);
        // The seconds box asks as a static while it is disabled.
        if (id == IDC_SETUP_SECONDS) {
            dc->SetBkColor(BLACK);
            return m_blackBrush;
        }
        dc->SetBkMode(TRANSPARENT);
        // A null brush with transparent mode lets labels and buttons paint over the dialog's own
        // background.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    // The edit box and the combo lists draw in the box colour on black.
    if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
        dc->SetTextColor(BOX_TEXT_COLOUR);
        dc->SetBkColor(BLACK);
        return m_blackBrush;
    }
    return CSecondaryDialog::OnCtlColor(dc, control, kind);
}

void CDialogSetup::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // The close button is left to the base class.
    if (!item || id == IDCANCEL) {
        CSecondaryDialog::OnDrawItem(id, item);
        return;
    }
    // Only ODS_SELECTED counts as pressed here; a disabled button draws as if released.
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    if (id == IDC_SETUP_POWER_SWITCH) {
        const bool enabled = ::IsWindowEnabled(item->hwndItem) != FALSE;
        // The switch shows on only while m_powerSaveOn is 1 and the window is enabled.
        StretchBitmap(item->hDC, item->rcItem, PowerSwitchBitmap(Band(), m_powerSaveOn == 1, enabled));
    }
    for (const ActionButton& button : ACTION_BUTTONS) {
        if (button.id != id) continue;
        StretchBitmap(item->hDC, item->rcItem, SetupButtonBitmap(pressed));
        CDC dc;
        dc.Attach(item->hDC);
        DrawCentredText(dc, item->rcItem, LoadAppString(button.caption), m_buttonFont, TEXT_COLOUR);
        dc.Detach();
    }
    Default();
}

// ---- Mix volume --------------------------------------------------------------------

void CDialogSetup::ShowMixVolume()
{
    // MixVolumeText is empty outside 0 to 60, so the box is then left empty.
    m_editMixVolume.SetWindowText(controls::Utf8ToWide(MixVolumeText(m_mixVolume)));
}

void CDialogSetup::SendMixVolume()
{
    SendToMainWindow(WM_HIGH_MIX_LEVEL, static_cast<WPARAM>(m_mixVolume), 0);
}

LRESULT CDialogSetup::OnLevelStep(WPARAM key, LPARAM)
{
    // For example, a stored 12 with Down gives 13, which is stored and sent; at 60 Down stays 60
    // and nothing is sent, though the box is still rewritten.
    const int stepped = StepMixVolume(m_mixVolume, static_cast<int>(key));
    if (stepped != m_mixVolume) {
        m_mixVolume = stepped;
        SendMixVolume();
    }
    ShowMixVolume();
    return 0;
}

LRESULT CDialogSetup::OnLevelCommit(WPARAM, LPARAM)
{
    // Refused text, or text that names the stored value, sends nothing. The box is always
    // rewritten from the stored value, so refused text reverts: typing "-15" over a stored 12
    // stores and sends 15.
    if (const auto typed = CommitMixVolume(m_mixVolume, BoxText(m_editMixVolume))) {
        m_mixVolume = *typed;
        SendMixVolume();
    }
    ShowMixVolume();
    SelectAll(m_editMixVolume);
    return 0;
}

// ---- Power save and auto mute ----------------------------------------------------------

void CDialogSetup::ShowPowerSaveSeconds()
{
    m_editSeconds.SetWindowText(controls::Utf8ToWide(SecondsText(m_powerSaveSeconds)));
}

void CDialogSetup::SendPowerSettings()
{
    // The word is packed from the current members and travels as lParam.
    SendToMainWindow(WM_SETUP_ACTION, SETUP_POWER, static_cast<LPARAM>(PackPowerWord(Power())));
}

LRESULT CDialogSetup::OnSecondsStep(WPARAM key, LPARAM)
{
    // StepSeconds returns 30 to 600, which fits the uint16_t member; for example, 600 with Up
    // stays 600 and nothing is sent.
    const int stepped = StepSeconds(m_powerSaveSeconds, static_cast<int>(key));
    if (stepped != m_powerSaveSeconds) {
        m_powerSaveSeconds = static_cast<uint16_t>(stepped);
        SendPowerSettings();
    }
    ShowPowerSaveSeconds();
    SelectAll(m_editSeconds);
    return 0;
}

LRESULT CDialogSetup::OnSecondsCommit(WPARAM, LPARAM)
{
    if (const auto typed = CommitSeconds(m_powerSaveSeconds, BoxText(m_editSeconds))) {
        m_powerSaveSeconds = static_cast<uint16_t>(*typed);
        SendPowerSettings();
    }
    ShowPowerSaveSeconds();
    SelectAll(m_editSeconds);
    return 0;
}

void CDialogSetup::OnPowerSaveToggle()
{
    // Only the flag changes; the seconds box follows the toggled settings and the gate, and the
    // switch is repainted without erasing, so it picks its new bitmap.
    const PowerSettings toggled = TogglePowerSave(Power());
    m_powerSaveOn = toggled.powerSaveOn;
    m_editSeconds.EnableWindow(SecondsBoxEnabled(m_gate, toggled));
    if (HWND sw = GetDlgItemHandle(IDC_SETUP_POWER_SWITCH)) ::InvalidateRect(sw, nullptr, FALSE);
    SendPowerSettings();
}

void CDialogSetup::OnAutoMuteChange()
{
    const int selected = m_comboAutoMute.GetCurSel();
    // With no selection nothing is stored or sent.
    if (selected < 0) return;
    m_autoMuteIndex = static_cast<uint8_t>(selected);
    SendPowerSettings();
}

// ---- Language ------------------------------------------------------------------------

void CDialogSetup::OnLanguageChange()
{
    const int selected = m_comboLanguage.GetCurSel();
    if (selected < 0) return;
    // The running program keeps its language; the file is for the next start.
    const bool saved = SaveLanguageChoice(selected);
    AppMessageBox(m_hWnd, saved ? IDS_LANGUAGE_SAVED : IDS_LANGUAGE_NOT_SAVED, MB_OK);
}

// ---- Actions --------------------------------------------------------------------------

void CDialogSetup::CloseAndAct(SetupAction action)
{
    // WM_CLOSE first, so the dialog is gone before the main window acts on the request.
    SendMessage(WM_CLOSE);
    SendToMainWindow(WM_SETUP_ACTION, static_cast<WPARAM>(action), 0);
}

void CDialogSetup::OnFirmwareUpdate() { CloseAndAct(SETUP_FIRMWARE_UPDATE); }

void CDialogSetup::OnFactoryReset()
{
    // Only Yes closes the dialog and asks for the reset.
    if (AppMessageBox(m_hWnd, IDS_CONFIRM_FACTORY_RESET, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        CloseAndAct(SETUP_FACTORY_RESET);
}

void CDialogSetup::OnAboutButton() { CloseAndAct(SETUP_ABOUT); }

}  // namespace kestra
