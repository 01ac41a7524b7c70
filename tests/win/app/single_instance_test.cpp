// Two starts of the program: the second refuses with "The software is
// running!" and ends with exit code 0; the first runs on and ends cleanly on
// WM_CLOSE.
#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_fixture.h"
#include "program_process.h"
#include "res/resource.h"
#include "ui_script.h"

namespace fs = std::filesystem;
using kestra::test::MessageBoxText;
using kestra::test::Program;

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
