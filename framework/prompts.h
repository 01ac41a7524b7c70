// The one seam between the program and the user's answers: every message box
// and every file dialog goes through it. By default it shows the real boxes;
// a test replaces it with answers of its own and records what was asked.
#pragma once
#include "framework/cstring.h"

#include <windows.h>

#include <functional>

namespace kestra::fw {

struct MessageBoxRequest {
    HWND owner = nullptr;
    CString text;
    CString caption;
    UINT type = MB_OK;
    LANGID language = 0;  // 0: the thread's own
};

struct FileDialogRequest {
    HWND owner = nullptr;
    bool open = true;      // open or save
    CString defaultExt;
    CString fileName;      // initial name
    CString filter;        // "Text(*.txt)|*.txt|All(*.*)|*.*||"
    CString title;         // empty: the system's
    DWORD flags = 0;       // OFN_*
};

struct Prompts {
    // Returns the button chosen (IDOK, IDYES, ...).
    std::function<int(const MessageBoxRequest&)> messageBox;
    // Returns false when cancelled, else the chosen full path in `path`.
    std::function<bool(const FileDialogRequest&, CString& path)> fileDialog;
};

// Installs new prompt handlers and returns the previous ones; an empty
// function stands for the real dialog. Safe from any thread.
Prompts SetPrompts(Prompts prompts);

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, LANGID language);
bool ShowFileDialog(const FileDialogRequest& request, CString& path);

// Puts the previous prompts back when the scope ends (tests).
class ScopedPrompts {
public:
    explicit ScopedPrompts(Prompts prompts) : m_previous(SetPrompts(std::move(prompts))) {}
    ~ScopedPrompts() { SetPrompts(std::move(m_previous)); }
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

private:
    Prompts m_previous;
};

}  // namespace kestra::fw
