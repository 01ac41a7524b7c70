// Kestra.exe started while the processor on the network sits in its update
// mode: the chooser is up when the program asks for an image, and a cancelled
// import ends the whole program, chooser and all.
#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_fixture.h"
#include "loopback_emulator.h"
#include "program_process.h"
#include "res/resource.h"

namespace fs = std::filesystem;
using kestra::test::Program;

namespace {

// The chooser: the dialog with the Enter button of the model pictures.
bool IsChooser(HWND w) { return ::GetDlgItem(w, IDC_LOGO_ENTER) != nullptr; }

// The open-file dialog: the one with a file-name box (an edit, or a combo box
// in the explorer style).
bool IsOpenFileDialog(HWND w) { return ::GetDlgItem(w, 0x480) != nullptr || ::GetDlgItem(w, 0x47C) != nullptr; }

}  // namespace

TEST_CASE("update mode at start with the chooser up: a cancelled import ends the program with 0")
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    const fs::path folder = fs::path(temp) / ("kestra-boot-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder);
    // English, whatever the system's language.
    std::ofstream(folder / "DspLanguage.ini", std::ios::binary).write("\x09\x04", 2);

    kestra::test::LoopbackEmulator processor({}, 1, KESTRA_TCP_PORT);
    processor.WithProcessor([](kestra::emu::Processor& p) { p.SetBootMode(true); });

    Program program(folder);
    REQUIRE(program.started);
    const std::string ask = kestra::test::StringIn(IDS_IMPORT_FIRMWARE, 1033);
    HWND box = program.FindVisible(L"#32770", 60000, [&](HWND w) { return kestra::test::MessageBoxText(w) == ask; });
    REQUIRE_MESSAGE(box != nullptr, "waited for the program to ask for an image");
    REQUIRE_MESSAGE(program.FindVisible(L"#32770", 0, IsChooser) != nullptr, "the chooser is up behind the question");
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);

    HWND files = program.FindVisible(L"#32770", 60000, IsOpenFileDialog);
    REQUIRE_MESSAGE(files != nullptr, "waited for the open-file dialog");
    ::PostMessageW(files, WM_COMMAND, IDCANCEL, 0);

    // A bound for a busy machine: the program ends by itself well within it.
    DWORD code = 99;
    REQUIRE_MESSAGE(program.Exited(30000, code), "waited for the program to end by itself");
    CHECK(code == 0);

    std::error_code ec;
    fs::remove_all(folder, ec);
}
