/*
 * Implements the probe controls and the dialog that the framework tests drive. Each class returns
 * a static message map whose rows send messages to handlers, and those handlers append lines to a
 * shared Log. MessageMap::Of chains each map to its base class, so a message with no row here
 * reaches the base. OnInitDialog points every control's log at the dialog's log, starts a watchdog
 * timer and runs the test's onInit callback; posted kFinish and kRun messages then end or drive
 * the modal loop.
 */
#include "probe_dialog.h"

namespace probe {

std::string Narrow(const CString& text)
{
    // The first call only measures and the second fills the buffer. The explicit length means no
    // terminator is counted, and an empty string gives n of 0 and an empty result.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), out.data(), n, nullptr, nullptr);
    return out;
}

const MessageMap* Entry::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        HandleMessage<kPing, &Entry::OnPing>(),
        Handle<WM_KEYDOWN, &Entry::OnKeyDown>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CEdit>(rows);
    return &map;
}

BOOL Entry::PreTranslateMessage(MSG* msg)
{
    // Logs key-down messages only, then defers to the edit's own pre-translation.
    if (msg->message == WM_KEYDOWN && log) log->push_back("entry pre " + std::to_string(msg->wParam));
    return CEdit::PreTranslateMessage(msg);
}

LRESULT Entry::OnPing(WPARAM w, LPARAM)
{
    if (log) log->push_back("entry ping " + std::to_string(w));
    // This value goes back to whoever sent kPing; the DDX test checks for 17.
    return 17;
}

void Entry::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (log) log->push_back("entry key " + std::to_string(key));
    CEdit::OnKeyDown(key, repeat, flags);
}

const MessageMap* DrawnButton::ClassMessageMap() noexcept
{
    // A reflected row: the WM_DRAWITEM the parent receives for this button comes back to the
    // button's DrawItem, and the parent's own handler is skipped.
    static constexpr MsgEntry rows[] = {HandleReflected<WM_DRAWITEM, &DrawnButton::DrawItem>()};
    static constexpr MessageMap map = MessageMap::Of<CButton>(rows);
    return &map;
}

void DrawnButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (log) log->push_back("button draws " + std::to_string(item->CtlID));
}

const MessageMap* ColouredText::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {HandleReflected<WM_CTLCOLOR, &ColouredText::CtlColor>()};
    static constexpr MessageMap map = MessageMap::Of<CStatic>(rows);
    return &map;
}

HBRUSH ColouredText::CtlColor(CDC* dc, UINT kind)
{
    if (log) log->push_back("text colours kind " + std::to_string(kind));
    // Returning a null brush declines the request, leaving the parent's OnCtlColor to answer.
    if (!answers) return nullptr;
    dc->SetTextColor(RGB(254, 254, 254));
    return brush;
}

// The BN_DOUBLECLICKED row covers IDC_FAMILY_FIRST alone, the range row covers 1010 to 1013, and
// the id table covers 1014 and 1006; all of them route by the control id in WM_COMMAND.
const MessageMap* Dialog::ClassMessageMap() noexcept
{
    static constexpr UINT kOddIds[] = {IDC_ODD_ONE, IDC_SECOND_ENTRY};
    static constexpr MsgEntry rows[] = {
        Handle<WM_TIMER, &Dialog::OnTimer>(),
        Handle<WM_CLOSE, &Dialog::OnClose>(),
        HandleMessage<kFinish, &Dialog::OnFinish>(),
        HandleMessage<kCustom, &Dialog::OnCustom>(),
        HandleMessage<kThrow, &Dialog::OnThrow>(),
        HandleMessage<kRun, &Dialog::OnRun>(),
        HandleControl<BN_DOUBLECLICKED, IDC_FAMILY_FIRST, &Dialog::OnFamilyDoubleClick>(),
        HandleCommandRange<IDC_FAMILY_FIRST, IDC_FAMILY_LAST, &Dialog::OnFamily>(),
        HandleControlIds<BN_CLICKED, kOddIds, &Dialog::OnOddOne>(),
        Handle<WM_DRAWITEM, &Dialog::OnDrawItem>(),
        Handle<WM_CTLCOLOR, &Dialog::OnCtlColor>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CDialogEx>(rows);
    return &map;
}

BOOL Dialog::OnInitDialog()
{
    // Set before the base call, so lines the controls log while being bound and first drawn are
    // kept.
    entry.log = drawn.log = coloured.log = combo.log = &log;
    CDialogEx::OnInitDialog();
    // After 5000 ms this timer ends, with kTimedOut, any run that no posted kFinish has ended.
    SetTimer(kWatchdogTimer, 5000);
    if (onInit) onInit(*this);
    // Returning TRUE leaves the initial focus to the system's default choice.
    return TRUE;
}

void Dialog::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    // With bindControls off, the four members stay unattached to any window.
    if (!bindControls) return;
    DDX_Control(dx, IDC_ENTRY, entry);
    DDX_Control(dx, IDC_DRAWN, drawn);
    DDX_Control(dx, IDC_COLOURED, coloured);
    DDX_Control(dx, IDC_DRAWN_COMBO, combo);
}

void Dialog::OnOK()
{
    log.push_back("OnOK");
    // Only the base handler ends the run; otherwise Enter leaves the run going.
    if (closeOnOkCancel) CDialogEx::OnOK();
}

void Dialog::OnCancel()
{
    log.push_back("OnCancel");
    if (closeOnOkCancel) CDialogEx::OnCancel();
}

BOOL Dialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        log.push_back("dialog pre " + std::to_string(msg->wParam));
        // TRUE marks the key as handled, so it is never translated or dispatched.
        if (swallowKeys) return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void Dialog::OnTimer(UINT_PTR id)
{
    if (id == kWatchdogTimer) {
        log.push_back("watchdog");
        // kTimedOut is -2, a result no test expects.
        EndDialog(kTimedOut);
        return;
    }
    CDialogEx::OnTimer(id);
}

void Dialog::OnClose()
{
    log.push_back("OnClose");
    CDialogEx::OnCancel();  // the base's cancel: the overridden OnCancel stays out of it
}

LRESULT Dialog::OnFinish(WPARAM result, LPARAM)
{
    // The WPARAM comes from Finish, so Finish(5) ends the run with 5.
    EndDialog(static_cast<int>(result));
    return 0;
}

LRESULT Dialog::OnCustom(WPARAM w, LPARAM l)
{
    log.push_back("custom " + std::to_string(w) + " " + std::to_string(l));
    return 0;
}

LRESULT Dialog::OnThrow(WPARAM, LPARAM)
{
    CFile file;
    CFileException error;
    // The path does not exist, so Open fails and fills error, which is then thrown by value.
    if (!file.Open(L"C:\\no-such-folder\\missing.txt", CFile::modeRead, &error)) throw error;
    return 0;
}

LRESULT Dialog::OnRun(WPARAM, LPARAM)
{
    // Runs one step for each kRun, first in first out. Each RunLater posts exactly one kRun, and
    // the step is moved out and erased before it runs, so it can queue further steps.
    if (!m_later.empty()) {
        auto step = std::move(m_later.front());
        m_later.erase(m_later.begin());
        step(*this);
    }
    return 0;
}

void Dialog::OnFamily(UINT id) { log.push_back("family " + std::to_string(id)); }
void Dialog::OnFamilyDoubleClick() { log.push_back("family double click"); }
void Dialog::OnOddOne(UINT id) { log.push_back("odd " + std::to_string(id)); }

void Dialog::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    log.push_back("parent draws " + std::to_string(id));
    CDialogEx::OnDrawItem(id, item);
}

HBRUSH Dialog::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // Every kind gets parentBrush; only static requests that name a control are logged.
    if (kind == CTLCOLOR_STATIC && control) log.push_back("parent colours " + std::to_string(control->GetDlgCtrlID()));
    return parentBrush;
}

}  // namespace probe
