/*
 * Runs the Preset Manager window. It takes its look from the DPI band, passes button presses to
 * the PresetManager and the main window, and polls the manager every 50 ms so the progress bar,
 * the button states and the end messages follow a running backup or restore. Show is the one place
 * where the manager's view reaches the controls and where a TransferEnd becomes a message box.
 * OnCancel and CloseWithProgram decide what happens to a running transfer when the window goes:
 * the first asks the user, the second answers any box still open itself.
 */
#include "presets/win/dialogfile.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/app_globals.h"
#include "app/messages.h"
#include "controls/bitmap_draw.h"
#include "framework/app.h"
#include "framework/msgbox.h"
#include "presets/pc_file.h"
#include "presets/win/pc_file_dialogs.h"
#include "res/bitmap_ids.h"
#include "view/layout.h"

namespace kestra {

namespace {

constexpr UINT_PTR POLL_TIMER = 1;
constexpr UINT POLL_MS = 50;

// The DPI band as an index into the per-band tables (TITLE_HEIGHT and the wide tool bitmaps).
size_t Band() { return static_cast<size_t>(DpiBand(g_dpiX)); }

SecondaryDialogLook PresetManagerLook()
{
    SecondaryDialogLook look;
    look.dpiBand = static_cast<int>(Band());
    look.titleHeight = g_dialogTitleHeight;
    look.titleId = IDC_FILE_TITLE;
    look.closeButton = true;
    return look;
}

// Stopped gets its text from StopMessage instead; None and Done give 0, which Show takes as no
// message.
UINT EndMessage(TransferEnd end)
{
    switch (end) {
    case TransferEnd::FileRefused: return IDS_FILE_MISMATCH;
    case TransferEnd::BackupIncomplete: return IDS_BACKUP_INCOMPLETE;
    case TransferEnd::BackupUnwritable: return IDS_FILE_NOT_WRITTEN;
    case TransferEnd::Stopped:
    case TransferEnd::None:
    case TransferEnd::Done: break;
    }
    return 0;
}

// A reason missing from this table is told as a lost link, the default StopMessage starts from.
constexpr std::pair<StopReason, UINT> STOP_REASON_TEXTS[] = {
    {StopReason::LinkLost, IDS_STOP_LINK_LOST},
    {StopReason::Silent, IDS_STOP_SILENT},
    {StopReason::Closed, IDS_STOP_CLOSED},
};

// Only the first occurrence of mark is replaced; a text without it stays as it was.
void Replace(CString& text, const wchar_t* mark, const CString& with)
{
    std::wstring s(text.GetString());
    const std::wstring m(mark);
    if (const size_t at = s.find(m); at != std::wstring::npos) s.replace(at, m.size(), with.GetString());
    text = s.c_str();
}

// Which transfer, how far it got and why, in the interface language.
CString StopMessage(const TransferStop& stop)
{
    CString text = LoadAppString(stop.transfer == PresetTransfer::Restore ? IDS_RESTORE_STOPPED : IDS_BACKUP_STOPPED);
    UINT reason = IDS_STOP_LINK_LOST;
    for (const auto& [r, id] : STOP_REASON_TEXTS)
        if (r == stop.reason) reason = id;
    // For example, done 3 and total 10 turn %1 into "3" and %2 into "10".
    Replace(text, L"%1", std::to_wstring(stop.done).c_str());
    Replace(text, L"%2", std::to_wstring(stop.total).c_str());
    Replace(text, L"%3", LoadAppString(reason));
    return text;
}

}  // namespace

const MessageMap* CDialogFile::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        HandleControlIds<BN_CLICKED, PRESET_SINGLE_ACTION_IDS, &CDialogFile::OnSingleAction>(),
        HandleControl<BN_CLICKED, IDC_FILE_RESTORE_ALL, &CDialogFile::OnLoadAllFromPc>(),
        HandleControl<BN_CLICKED, IDC_FILE_BACKUP_ALL, &CDialogFile::OnSaveAllToPc>(),
        Handle<WM_TIMER, &CDialogFile::OnTimer>(),
        Handle<WM_DRAWITEM, &CDialogFile::OnDrawItem>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CSecondaryDialog>(rows);
    return &map;
}

CDialogFile::CDialogFile(DeviceLink& link, std::function<bool()> linkUp, CWnd* parent)
    : CSecondaryDialog(IDD_PRESET_MANAGER, parent, PresetManagerLook()), m_manager(link, std::move(linkUp))
{
}

void CDialogFile::DoDataExchange(CDataExchange* dx)
{
    CSecondaryDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILE_PROGRESS, m_progress);
}

BOOL CDialogFile::OnInitDialog()
{
    CSecondaryDialog::OnInitDialog();
    // The manager is opened before the bar's range is read, because the range comes from its view;
    // the bar counts from 1.
    m_manager.Open();
    m_progress.SetRange32(1, m_manager.View().barRange);
    static constexpr int TITLE_HEIGHT[] = {14, 16, 18, 20, 22};
    CreateDialogFont(m_titleFont, TITLE_HEIGHT[Band()]);
    SetDlgItemText(IDC_FILE_TITLE, LoadAppString(IDS_PRESET_MANAGER));
    if (CWnd* title = GetDlgItem(IDC_FILE_TITLE)) title->SetFont(&m_titleFont);
    // German needs the larger face at 120 dpi, where the smaller one blurs.
    CreateDialogFont(m_buttonFont, g_langId == 1031 && Band() == 1 ? 14 : ScaleByDpi(12, g_dpiX));
    // Sets the bar and the buttons from the view before the first poll, with no message.
    Show(TransferEnd::None);
    SetTimer(POLL_TIMER, POLL_MS, nullptr);
    return TRUE;
}

void CDialogFile::Show(TransferEnd end)
{
    const PresetManagerView& view = m_manager.View();
    m_progress.SetPos(view.barPosition);
    m_progress.ShowWindow(view.barVisible ? SW_SHOW : SW_HIDE);
    // Button a takes view.enabled[a], in the order of PRESET_MANAGER_BUTTONS; an id with no
    // control is skipped.
    for (size_t a = 0; a < PRESET_MANAGER_BUTTONS.size(); ++a)
        if (HWND button = GetDlgItemHandle(PRESET_MANAGER_BUTTONS[a].id))
            ::EnableWindow(button, view.enabled[a]);
    if (const UINT message = EndMessage(end)) AppMessageBox(m_hWnd, message);
    if (end == TransferEnd::Stopped)
        AfxMessageBoxEx(m_hWnd, StopMessage(m_manager.LastStop()), g_appTitle, MB_OK, g_langId);
}

void CDialogFile::OnCancel()
{
    const PresetTransfer running = m_manager.State();
    if (running != PresetTransfer::Idle) {
        // No poll runs while the modal question is up.
        KillTimer(POLL_TIMER);
        const int answer = AppMessageBox(
            m_hWnd, running == PresetTransfer::Restore ? IDS_STOP_RESTORE_QUESTION : IDS_STOP_BACKUP_QUESTION,
            MB_YESNO);
        // CloseWithProgram may have run while the box was open and answered it; the dialog is then
        // already ending, and nothing more is done.
        if (m_closedWithProgram) return;
        SetTimer(POLL_TIMER, POLL_MS, nullptr);
        // What the counters did while the user was asked comes first.
        const TransferEnd end = m_manager.Poll();
        // The transfer ended while the user was asked, so the answer is ignored.
        if (m_manager.State() == PresetTransfer::Idle) {
            Show(end);
            // A finished transfer is otherwise silent; here the user waits
            // to hear what became of it.
            if (end == TransferEnd::Done)
                AppMessageBox(m_hWnd, running == PresetTransfer::Restore ? IDS_RESTORE_DONE : IDS_BACKUP_DONE);
            return;
        }
        // No leaves the transfer running and the dialog open.
        if (answer != IDYES) {
            Show(end);
            return;
        }
    }
    // Also reached with no transfer running; Stop's end is shown before the window closes.
    Show(m_manager.Stop());
    CSecondaryDialog::OnCancel();
}

void CDialogFile::CloseWithProgram()
{
    // The flag also tells an OnCancel that is waiting on its question to return without acting.
    if (!m_hWnd || m_closedWithProgram) return;
    m_closedWithProgram = true;
    KillTimer(POLL_TIMER);
    m_manager.Stop();
    EndDialog(IDCANCEL);
    // A box it has up (the question, a transfer's message) would keep its
    // own loop, and with it the program, running until answered: each is
    // answered as the user who leaves would, No where it asks.
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        // Only visible windows owned by this dialog are answered.
        if (::GetWindow(w, GW_OWNER) != m_hWnd || !::IsWindowVisible(w)) continue;
        int answer = IDCANCEL;
        // IDNO wins over IDOK when a box has both; a box with neither gets IDCANCEL. The answer is
        // posted, so each box handles it in its own loop.
        for (int id : {IDOK, IDNO})
            if (::GetDlgItem(w, id)) answer = id;
        ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(w, answer)));
    }
}

void CDialogFile::OnSingleAction(UINT id)
{
    const auto at = std::find_if(PRESET_MANAGER_BUTTONS.begin(), PRESET_MANAGER_BUTTONS.end(),
                                 [id](const PresetManagerButton& b) { return b.id == static_cast<int>(id); });
    // An id that is not in the table is ignored.
    if (at == PRESET_MANAGER_BUTTONS.end()) return;
    // The dialog closes before the main window acts; the action sent is the button's index in
    // PRESET_MANAGER_BUTTONS.
    SendMessage(WM_CLOSE);
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_PRESET_ACTION, static_cast<WPARAM>(at - PRESET_MANAGER_BUTTONS.begin()), 0);
}

void CDialogFile::OnLoadAllFromPc()
{
    const auto path = AskOpenPath(this, L"ini", L"(*.ini)|*.ini|(*.*)|*.*||");
    if (!path) return;
    // A path that does not end in ini is refused without a transfer, and Show reports the
    // mismatch.
    const TransferEnd end = FileExtensionIs(*path, "ini") ? m_manager.BeginRestore(*path) : TransferEnd::FileRefused;
    Show(end);
    // Only a restore that actually started, ending None, is announced to the main window.
    if (end != TransferEnd::None) return;
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_PRESET_ACTION, PRESET_RESTORE_ALL, 0);
}

void CDialogFile::OnSaveAllToPc()
{
    const auto path = AskSavePath(this, L"ini", IDS_BACKUP_FILE_NAME, IDS_BACKUP_FILE_FILTER);
    if (!path) return;
    // A backup is always announced once a path is chosen.
    m_manager.BeginBackup(*path);
    Show(TransferEnd::None);
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_PRESET_ACTION, PRESET_BACKUP_ALL, 0);
}

void CDialogFile::OnTimer(UINT_PTR id)
{
    if (id == POLL_TIMER) {
        const TransferEnd end = m_manager.Poll();
        Show(end);
    }
    // Every timer, this one included, still goes on to Default.
    Default();
}

void CDialogFile::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    const auto at = std::find_if(PRESET_MANAGER_BUTTONS.begin(), PRESET_MANAGER_BUTTONS.end(),
                                 [id](const PresetManagerButton& b) { return b.id == id; });
    if (!item || at == PRESET_MANAGER_BUTTONS.end()) {
        CSecondaryDialog::OnDrawItem(id, item);
        return;
    }
    // A disabled button is drawn like a pressed one.
    const bool pressed = (item->itemState & (ODS_SELECTED | ODS_DISABLED)) != 0;
    const size_t band = Band();
    StretchBitmap(item->hDC, item->rcItem,
                  pressed ? res::TOOL_WIDE_PRESSED_BITMAPS[band] : res::TOOL_WIDE_NORMAL_BITMAPS[band]);
    CDC dc;
    dc.Attach(item->hDC);
    DrawCentredText(dc, item->rcItem, LoadAppString(at->label), m_buttonFont,
                    pressed ? RGB(204, 204, 204) : RGB(153, 153, 153));
    dc.Detach();
}

}  // namespace kestra
