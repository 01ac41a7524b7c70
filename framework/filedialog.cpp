/*
 * Fills the prompt seam's request from the constructor's arguments; DoModal adds the owner and
 * collects the chosen full path, which the name accessors cut apart.
 */
#include "framework/filedialog.h"

#include "framework/app.h"
#include "framework/wnd.h"

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent)
    : m_parent(parent)
{
    m_request.open = openFileDialog != FALSE;
    m_request.defaultExt = defaultExt;
    m_request.fileName = fileName;
    m_request.flags = flags;
    m_request.filter = filter;
}

INT_PTR CFileDialog::DoModal()
{
    // Without a parent the main window owns the dialog; the path is cleared so a cancelled run
    // leaves every accessor empty.
    CWnd* owner = m_parent ? m_parent : AfxGetMainWnd();
    m_request.owner = owner ? owner->GetSafeHwnd() : nullptr;
    m_path.Empty();
    return kestra::fw::ShowFileDialog(m_request, m_path) ? IDOK : IDCANCEL;
}

// Takes what follows the last backslash: C:\d\a.b.txt gives a.b.txt, so the extension is txt and
// the title a.b; a path without a backslash stays whole.
CString CFileDialog::GetFileName() const { return m_path.Mid(m_path.ReverseFind(L'\\') + 1); }

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}
