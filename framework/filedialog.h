// CFileDialog: the open and save dialogs, through the prompt seam.
#pragma once
#include "framework/cstring.h"
#include "framework/prompts.h"

class CWnd;

class CFileDialog {
public:
    // filter: "Text(*.txt)|*.txt|All(*.*)|*.*||"
    CFileDialog(BOOL openFileDialog, LPCWSTR defaultExt = nullptr, LPCWSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                CWnd* parent = nullptr);

    // IDOK with a chosen path, or IDCANCEL.
    INT_PTR DoModal();
    CString GetPathName() const { return m_path; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    kestra::fw::FileDialogRequest m_request;

private:
    CWnd* m_parent;
    CString m_path;
};
