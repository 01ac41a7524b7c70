// Two starts of the program: the second refuses with "The software is
// running!" and ends with exit code 0; the first runs on and ends cleanly on
// WM_CLOSE.
#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_fixture.h"
#include "res/resource.h"
#include "ui_script.h"

namespace fs = std::filesystem;

namespace {

// The build tree's path as this Windows program sees it under Wine, where
// the Linux root is drive Z:.
std::wstring ExePath()
{
    std::string path = KESTRA_EXE_PATH;
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return std::wstring(path.begin(), path.end());
}

struct WindowSearch {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND w, LPARAM p)
{
    auto* s = reinterpret_cast<WindowSearch*>(p);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    if (pid == s->pid && ::IsWindowVisible(w) && (!s->cls || std::wstring(name) == s->cls)) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

struct Program {
    PROCESS_INFORMATION info{};
    bool started = false;

    explicit Program(const fs::path& folder)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + ExePath() + L"\"";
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
    // A visible top-level window of the process with the given class (any when null).
    HWND FindVisible(const wchar_t* cls, int timeoutMs) const
    {
        WindowSearch search{info.dwProcessId, cls, nullptr};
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

// The text of a message box: its static control, read across processes.
std::string MessageBoxText(HWND box)
{
    HWND label = ::GetDlgItem(box, 0xFFFF);
    return label ? kestra::test::WindowTextUtf8(label) : std::string();
}

}  // namespace

TEST_CASE("a second start says the program is running and ends with 0; the first is not affected")
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const fs::path folder = fs::path(temp) / ("kestra-single-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder);
    {
        // English, whatever the system's language.
        std::ofstream(folder / "DspLanguage.ini", std::ios::binary).write("\x09\x04", 2);
    }

    Program first(folder);
    REQUIRE(first.started);
    // The main window is a dialog without a caption: the process's visible dialog.
    HWND main = first.FindVisible(L"#32770", 30000);
    REQUIRE(main != nullptr);

    Program second(folder);
    REQUIRE(second.started);
    HWND box = second.FindVisible(L"#32770", 30000);
    REQUIRE(box != nullptr);
    CHECK(MessageBoxText(box) == kestra::test::StringIn(IDS_ALREADY_RUNNING, 1033));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    DWORD secondCode = 99;
    REQUIRE(second.Exited(15000, secondCode));
    CHECK(secondCode == 0);

    DWORD firstCode = 99;
    CHECK_FALSE(first.Exited(300, firstCode));
    CHECK(::IsWindowVisible(main));
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    REQUIRE(first.Exited(15000, firstCode));
    CHECK(firstCode == 0);

    std::error_code ec;
    fs::remove_all(folder, ec);
}
