/*
 * Implements dialog data exchange and the dialog class. DDX and DDV helpers move values between
 * controls and members; on a bad entry they focus the control and throw a Failure, which
 * UpdateData turns into FALSE. DoModal disables the owner, creates a Win32 modeless dialog through
 * DialogProc, and runs its own loop until EndDialog sets m_endRequested; it then re-enables the
 * owner, returns activation and destroys the window. Create and CreateIndirect share DialogProc
 * but make modeless dialogs, which EndDialog destroys directly.
 */
#include "framework/dialog.h"

#include "framework/app.h"
#include "framework/guard.h"
#include "framework/msgbox.h"
#include "framework/resources.h"

#include "framework/exception.h"

#include <cerrno>
#include <string>
#include <climits>
#include <cwchar>
#include <exception>
#include <cwctype>

HWND CDataExchange::PrepareCtrl(int id)
{
    // Records the id so that Fail and DDV_MaxChars act on the control the last DDX call touched. A
    // DDV call must therefore follow the DDX call for the same control.
    m_idLastControl = id;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
}

void CDataExchange::Fail()
{
    if (HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl)) {
        ::SetFocus(control);
        // Sixteen characters are enough to match "Edit"; longer class names are cut short and
        // never match.
        wchar_t className[16] = {};
        ::GetClassNameW(control, className, 16);
        // Selects the whole text, so the user can type over the rejected entry.
        if (::lstrcmpiW(className, L"Edit") == 0) ::SendMessageW(control, EM_SETSEL, 0, -1);
    }
    // Thrown out of DoDataExchange and caught in UpdateData.
    throw Failure{};
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // An object that is already bound is skipped, so repeated UpdateData calls do not subclass the
    // control twice.
    if (control.m_hWnd) return;
    HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
    if (!item || !control.SubclassWindow(item)) {
        ::OutputDebugStringW(L"DDX_Control: no control to bind, or it is bound already\n");
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    // The save direction reads the control into value; the load direction writes value to the
    // control.
    if (dx->m_bSaveAndValidate) value = CWnd::FromHandle(control)->GetWindowText();
    else ::SetWindowTextW(control, value.GetString());
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (!dx->m_bSaveAndValidate) {
        CString text;
        // The load direction writes the value as decimal text.
        text.Format(L"%d", value);
        ::SetWindowTextW(control, text.GetString());
        return;
    }
    CString text = CWnd::FromHandle(control)->GetWindowText();
    // Surrounding spaces are trimmed, so " 12 " is accepted as 12.
    text.Trim();
    wchar_t* end = nullptr;
    errno = 0;
    const long parsed = std::wcstol(text.GetString(), &end, 10);
    // Rejects empty text, trailing characters ("12a"), overflow that wcstol reports, and long
    // values outside int. Each of these shows a message and throws.
    if (text.IsEmpty() || *end != L'\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        AfxMessageBox(L"Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = static_cast<int>(parsed);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    // Relies on m_idLastControl, so this call must come right after the DDX_Text for the same
    // control.
    HWND control = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, dx->m_idLastControl);
    if (!dx->m_bSaveAndValidate) {
        // The load direction caps typing at maxChars; the save direction checks the length
        // instead.
        if (control) ::SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    if (value.GetLength() > maxChars) {
        // The framework's own text in the interface language; English when
        // the string table has none.
        std::wstring text;
        if (!kestra::fw::LoadStringInLanguage(AfxGetResourceHandle(), AFX_IDP_PARSE_STRING_SIZE,
                                              AfxGetResourceLanguage(), text))
            text = L"Enter no more than %1 characters.";
        // Only the first %1 is replaced. For example, maxChars 20 gives "Enter no more than 20
        // characters."
        if (const size_t at = text.find(L"%1"); at != std::wstring::npos)
            text.replace(at, 2, std::to_wstring(maxChars));
        CString message(text.c_str());
        AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        // Any exception other than Failure passes on to the caller.
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        return FALSE;
    }
    return TRUE;
}

const MessageMap* CDialog::ClassMessageMap() noexcept
{
    // Routes the OK and Cancel commands to the virtual handlers; the map then continues with
    // CWnd's.
    static constexpr MsgEntry rows[] = {
        HandleCommand<IDOK, &CDialog::OnOK>(),
        HandleCommand<IDCANCEL, &CDialog::OnCancel>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CWnd>(rows);
    return &map;
}

BOOL CDialog::InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent)
{
    m_lpDialogTemplate = dialogTemplate;
    m_pParentWnd = parent;
    // Only records the template and parent; a later DoModal picks the template up through
    // FindTemplate.
    return dialogTemplate != nullptr;
}

const DLGTEMPLATE* CDialog::FindTemplate() const
{
    if (m_lpDialogTemplate) return m_lpDialogTemplate;
    // Otherwise loads the RT_DIALOG resource numbered m_nIDTemplate, in the current resource
    // language.
    return static_cast<const DLGTEMPLATE*>(kestra::fw::LoadResourceBytes(
        AfxGetResourceHandle(), RT_DIALOG, MAKEINTRESOURCEW(m_nIDTemplate), AfxGetResourceLanguage()));
}

HWND CDialog::ModalOwner() const
{
    // The parent's top-level window; without a parent the popup of the
    // application's main window that was active last (unless that is this
    // very dialog): a dialog opened by the main window's own timers while
    // another dialog is up goes over that one, and activation comes back to
    // it, not to the main window that the dialog below keeps disabled.
    CWnd* parent = m_pParentWnd;
    if (!parent) {
        parent = AfxGetMainWnd();
        if (parent == this) parent = nullptr;
    }
    HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
    // Takes the root ancestor, so a child control never becomes the owner itself.
    if (owner) owner = ::GetAncestor(owner, GA_ROOT);
    // An owner that belongs to another thread is dropped, and the dialog then has no owner.
    if (owner && ::GetWindowThreadProcessId(owner, nullptr) != ::GetCurrentThreadId()) owner = nullptr;
    if (owner && !m_pParentWnd) {
        // A popup already hidden is one whose run is ending.
        const HWND popup = ::GetLastActivePopup(owner);
        // The popup replaces the owner only if it is not this dialog, is visible, and runs on the
        // calling thread.
        if (popup && popup != m_hWnd && ::IsWindowVisible(popup) &&
            ::GetWindowThreadProcessId(popup, nullptr) == ::GetCurrentThreadId())
            owner = popup;
    }
    return owner;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG) return FALSE;  // everything else went through the object already
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    // If there is no object or subclassing fails, returns TRUE without running OnInitDialog.
    if (!dialog || !dialog->SubclassWindow(window)) return TRUE;
    // OnInitDialog runs inside kestra::fw::Guarded with TRUE as its fallback value. A TRUE result
    // lets the dialog manager set the default focus.
    return kestra::fw::Guarded([dialog]() -> INT_PTR { return dialog->OnInitDialog(); }, INT_PTR{TRUE});
}

BOOL CDialog::OnInitDialog()
{
    // FALSE loads the members into the controls.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open; Fail has already focused the bad control.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result)
{
    // In a modal run this only records the result. DoModal destroys the window once its loop ends.
    if (m_modal) {
        m_nModalResult = result;
        m_endRequested = true;
        // During creation there is no window yet; DoModal sees m_endRequested and skips its loop.
        if (!m_hWnd) return;
        // As Windows does: the dialog leaves the screen and its owner takes
        // input again now, not when the modal loop next runs, which may be
        // only after a message box opened meanwhile has been answered.
        ReleaseOwner();
        // Moves focus off the dialog's own controls before hiding them.
        if (::IsChild(m_hWnd, ::GetFocus())) ::SetFocus(m_hWnd);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        if (::GetActiveWindow() == m_hWnd && m_disabledOwner) ::SetActiveWindow(m_disabledOwner);
        // Wake the loop in case it waits with an empty queue.
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

void CDialog::ReleaseOwner()
{
    // m_ownerReleased makes the re-enable happen once, although both EndDialog and DoModal call
    // this.
    if (m_disabledOwner && !m_ownerReleased) ::EnableWindow(m_disabledOwner, TRUE);
    m_ownerReleased = true;
}

void CDialog::GotoDlgCtrl(CWnd* control) noexcept
{
    if (control) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

INT_PTR CDialog::DoModal()
{
    // Returns -1 if the object is already in a modal run or already has a window.
    if (m_modal || m_hWnd) return -1;
    const DLGTEMPLATE* dialogTemplate = FindTemplate();
    if (!dialogTemplate) return -1;

    HWND owner = ModalOwner();
    m_disabledOwner = nullptr;
    m_ownerReleased = false;
    // Only an owner that was enabled gets disabled and recorded. An owner already disabled by an
    // outer dialog therefore stays disabled after this one ends.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_disabledOwner = owner;
    }

    m_modal = true;
    m_endRequested = false;
    m_nModalResult = -1;
    // The dialog is created modeless and driven by RunModalLoop, so messages pass through the
    // pre-translate walk.
    HWND window = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), dialogTemplate, owner, &CDialog::DialogProc,
                                               reinterpret_cast<LPARAM>(this));
    // If EndDialog ran inside OnInitDialog, the dialog is never shown and the loop is skipped.
    if (window && !m_endRequested) {
        // Shows the dialog if its template lacked WS_VISIBLE.
        if (!::IsWindowVisible(window)) ::ShowWindow(window, SW_SHOWNORMAL);
        RunModalLoop();
    }
    // Give activation back to the owner before the dialog goes.
    ReleaseOwner();
    // The window may already be destroyed by this point.
    if (window && ::IsWindow(window)) {
        if (owner && ::GetActiveWindow() == window) ::SetActiveWindow(owner);
        ::DestroyWindow(window);
    }
    m_modal = false;
    // Returns -1 if creation failed. Otherwise returns the result EndDialog stored, or -1 after
    // WM_QUIT.
    return window ? m_nModalResult : -1;
}

void CDialog::RunModalLoop()
{
    m_inModalLoop = true;
    MSG msg{};
    while (!m_endRequested) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // A GetMessage error ends the run, keeping whatever result is already set.
        if (got == -1) break;
        if (got == 0) {
            // WM_QUIT: end this run and let the outer loops see it too.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            m_nModalResult = -1;
            break;
        }
        // Pre-translation runs first, then IsDialogMessage handles Tab, Enter and Esc for the
        // dialog.
        if (kestra::fw::Guarded([&] { return CWnd::WalkPreTranslateTree(m_hWnd, &msg); })) continue;
        if (m_hWnd && ::IsDialogMessageW(m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    m_inModalLoop = false;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    // Records the id and parent, then looks up the template exactly as DoModal does.
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    const DLGTEMPLATE* dialogTemplate = FindTemplate();
    return dialogTemplate ? CreateIndirect(dialogTemplate, parent) : FALSE;
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent)
{
    // Refuses to create when the object already has a window or no template was found.
    if (m_hWnd || !dialogTemplate) return FALSE;
    // Marks the dialog modeless, so EndDialog destroys the window instead of ending a loop.
    m_modal = false;
    HWND window = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), dialogTemplate,
                                               parent ? parent->m_hWnd : nullptr, &CDialog::DialogProc,
                                               reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}
