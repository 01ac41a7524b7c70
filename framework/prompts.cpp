/*
 * Routes message boxes and file dialogs through one process-wide Prompts object. SetPrompts swaps
 * handlers in under a mutex. ShowMessageBox and ShowFileDialog copy the current handler under the
 * same mutex, call it outside the lock, and use the real Windows dialog when the handler is empty.
 * The AfxMessageBox forms build on ShowMessageBox, with the application name as caption and an
 * owner chosen by DefaultOwner.
 */
#include "framework/prompts.h"

#include "framework/app.h"
#include "framework/msgbox.h"
#include "framework/wnd.h"

#include <commdlg.h>

#include <mutex>
#include <vector>

namespace kestra::fw {
namespace {

std::mutex& PromptsMutex()
{
    // Allocated once and never deleted, so it stays usable for calls made while static objects are
    // being destroyed.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

Prompts& Current()
{
    static Prompts* prompts = new Prompts();
    return *prompts;
}

int RealMessageBox(const MessageBoxRequest& r)
{
    return ::MessageBoxExW(r.owner, r.text.GetString(), r.caption.GetString(), r.type, r.language);
}

bool RealFileDialog(const FileDialogRequest& r, CString& path)
{
    // "a|b|c|d||" becomes the double-NUL-terminated list the dialog wants.
    std::wstring filter = r.filter.str();
    // With "Text(*.txt)|*.txt||", each bar becomes a NUL, and the pushed NUL plus the string's own
    // terminator end the list with two NULs.
    for (wchar_t& ch : filter)
        if (ch == L'|') ch = L'\0';
    filter.push_back(L'\0');
    // A 32768-unit buffer seeded with the initial name; lstrcpynW cuts longer names and still
    // terminates them.
    std::vector<wchar_t> file(32768, L'\0');
    lstrcpynW(file.data(), r.fileName.GetString(), static_cast<int>(file.size()));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = r.owner;
    ofn.lpstrFilter = r.filter.IsEmpty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = r.title.IsEmpty() ? nullptr : r.title.GetString();
    ofn.lpstrDefExt = r.defaultExt.IsEmpty() ? nullptr : r.defaultExt.GetString();
    // OFN_NOCHANGEDIR keeps the process's current directory as it was before the dialog.
    ofn.Flags = r.flags | OFN_EXPLORER | OFN_NOCHANGEDIR;
    const BOOL ok = r.open ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    // On cancel or failure, path is left untouched.
    if (!ok) return false;
    path = file.data();
    return true;
}

}  // namespace

Prompts SetPrompts(Prompts prompts)
{
    std::lock_guard lock(PromptsMutex());
    std::swap(Current(), prompts);
    return prompts;
}

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, LANGID language)
{
    // The handler runs after the lock is released, so it may call SetPrompts or show another
    // prompt without blocking on the non-recursive mutex.
    std::function<int(const MessageBoxRequest&)> handler;
    {
        std::lock_guard lock(PromptsMutex());
        handler = Current().messageBox;
    }
    const MessageBoxRequest request{owner, CString(text), CString(caption), type, language};
    return handler ? handler(request) : RealMessageBox(request);
}

bool ShowFileDialog(const FileDialogRequest& request, CString& path)
{
    std::function<bool(const FileDialogRequest&, CString&)> handler;
    {
        std::lock_guard lock(PromptsMutex());
        handler = Current().fileDialog;
    }
    return handler ? handler(request, path) : RealFileDialog(request, path);
}

}  // namespace kestra::fw

namespace {
HWND DefaultOwner()
{
    CWnd* main = AfxGetMainWnd();
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    // A main window belonging to another thread is dropped, so boxes raised on worker threads have
    // no owner.
    if (window && ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) window = nullptr;
    return window;
}
}  // namespace

// The help id is ignored, and language 0 leaves the choice to the thread.
int AfxMessageBox(LPCWSTR text, UINT type, UINT)
{
    return kestra::fw::ShowMessageBox(DefaultOwner(), text, AfxGetAppName(), type, 0);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(stringId);
    return AfxMessageBox(text.GetString(), type, helpId);
}

int AfxMessageBoxEx(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, LANGID language)
{
    return kestra::fw::ShowMessageBox(owner, text, caption, type, language);
}
