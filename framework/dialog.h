// Dialogs from templates found in the interface language (resources.h) or
// given in memory. DoModal runs the framework's own modal loop: each queued
// message is offered to PreTranslateMessage of its target's object chain
// (control, then its parents up to the dialog) before IsDialogMessage, so
// controls see keys before the dialog turns Enter and Esc into IDOK and
// IDCANCEL. EndDialog hides a modal dialog and enables its owner at once, as
// Windows does; the run returns when its loop next looks. EndDialog before
// the loop starts (from OnInitDialog, or from a nested dialog run there)
// makes DoModal return without entering it. A modal dialog without a parent
// is owned by the main window's last active popup, so it goes over whatever
// dialog is up, and activation returns there.
#pragma once
#include "framework/msgmap.h"
#include "framework/wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) noexcept : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // Marks the last control exchanged as invalid: focuses it and ends the
    // exchange (UpdateData returns FALSE).
    [[noreturn]] void Fail();
    HWND PrepareCtrl(int id);

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;

    struct Failure {};
};

// Binds the control with this id to `control` (subclassing it) unless bound.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
// On save, refuses a text longer than `maxChars` with the framework's length
// message; on load, limits what the edit accepts.
// The string of DDV_MaxChars's message, "%1" standing for the limit.
#ifndef AFX_IDP_PARSE_STRING_SIZE
#define AFX_IDP_PARSE_STRING_SIZE 0xF111
#endif
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
    // A template built in memory; it must outlive the dialog's window.
    BOOL InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    // Modeless.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void SetDefID(UINT id) noexcept { SendMessage(DM_SETDEFID, id); }
    DWORD GetDefID() const noexcept { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }
    void NextDlgCtrl() const noexcept { SendMessage(WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const noexcept { SendMessage(WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* control) noexcept;
    void MapDialogRect(LPRECT rect) const noexcept { ::MapDialogRect(m_hWnd, rect); }
    BOOL IsModalRunning() const noexcept { return m_inModalLoop; }

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

protected:
    const DLGTEMPLATE* m_lpDialogTemplate = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    const DLGTEMPLATE* FindTemplate() const;
    HWND ModalOwner() const;
    void RunModalLoop();
    // Enables the owner that DoModal disabled, once.
    void ReleaseOwner();

    HWND m_disabledOwner = nullptr;
    bool m_ownerReleased = false;
    bool m_modal = false;
    bool m_endRequested = false;
    bool m_inModalLoop = false;
    int m_nModalResult = -1;
};

// The program's dialogs derive from CDialogEx; it adds nothing the program
// needs beyond CDialog.
class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};
