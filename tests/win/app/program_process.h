// Kestra.exe started as a process of its own, as a user starts it, and found
// and watched from outside through its windows and its exit.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ui_script.h"

namespace kestra::test {

// The build tree's path as this Windows program sees it under Wine, where
// the Linux root is drive Z:.
inline std::wstring KestraExePath()
{
    std::string path = KESTRA_EXE_PATH;
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return std::wstring(path.begin(), path.end());
}

// The text of a message box: its static control, read across processes.
inline std::string MessageBoxText(HWND box)
{
    HWND label = ::GetDlgItem(box, 0xFFFF);
    return label ? WindowTextUtf8(label) : std::string();
}

struct WindowSearch {
    DWORD pid;
    const wchar_t* cls;
    const std::function<bool(HWND)>* accept;
    HWND found;
};

inline BOOL CALLBACK MatchWindow(HWND w, LPARAM p)
{
    auto* s = reinterpret_cast<WindowSearch*>(p);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    if (pid == s->pid && ::IsWindowVisible(w) && (!s->cls || std::wstring(name) == s->cls) &&
        (!*s->accept || (*s->accept)(w))) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

struct Program {
    PROCESS_INFORMATION info{};
    bool started = false;

    explicit Program(const std::filesystem::path& folder)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + KestraExePath() + L"\"";
        const std::wstring cwd = folder.wstring();
        started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &startup,
                                   &info) != FALSE;
    }
    ~Program()
    {
        if (started && ::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(info.hProcess, 9);
        if (started) {
            ::CloseHandle(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // A visible top-level window of the process that the test accepts (with
    // the given class; any when null), waited for up to timeoutMs.
    HWND FindVisible(const wchar_t* cls, int timeoutMs, const std::function<bool(HWND)>& accept = {}) const
    {
        WindowSearch search{info.dwProcessId, cls, &accept, nullptr};
        for (int waited = 0; waited <= timeoutMs; waited += 50) {
            ::EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found)
                return search.found;
            ::Sleep(50);
        }
        return nullptr;
    }
    bool Exited(int timeoutMs, DWORD& code) const
    {
        if (::WaitForSingleObject(info.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
            return false;
        ::GetExitCodeProcess(info.hProcess, &code);
        return true;
    }
};

}  // namespace kestra::test
