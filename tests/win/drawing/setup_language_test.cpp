// The Setup dialog's language choice over the three real places: C:\ of the
// test prefix, D:\ mapped to a scratch folder and a scratch current folder,
// as language_places.sh prepares them. Run by that script alone, never
// beside a test that starts the program, which would read what this writes.
#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/language.h"
#include "app_fixture.h"
#include "framework/prompts.h"
#include "presets/setup.h"
#include "presets/win/dialogsetup.h"
#include "res/resource.h"
#include "ui_script.h"

using namespace kestra;
using namespace kestra::test;

namespace {

const std::wstring C_FILE = L"C:\\DspLanguage.ini";
const std::wstring D_FILE = L"D:\\DspLanguage.ini";
const std::wstring CWD_FILE = L"DspLanguage.ini";

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<uint8_t> Read(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::wstring& path, std::vector<uint8_t> bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void RemoveAll()
{
    for (const std::wstring& p : {C_FILE, D_FILE, CWD_FILE}) ::DeleteFileW(p.c_str());
}

}  // namespace

TEST_CASE("language file: the Setup dialog's choice over C:, D: and the current folder")
{
    // Only inside the scratch places: D:\ and the current folder carry the
    // script's marks, and no language file lies anywhere yet.
    REQUIRE(Exists(L"D:\\kestra-language-scratch"));
    REQUIRE(Exists(L"kestra-language-scratch-cwd"));
    REQUIRE_FALSE(Exists(C_FILE));
    REQUIRE_FALSE(Exists(D_FILE));
    REQUIRE_FALSE(Exists(CWD_FILE));

    PrepareProcess(1033);
    FreshModel();
    g_languageIndex = 0;
    std::mutex mutex;
    std::vector<std::string> asked;
    fw::ScopedPrompts prompts{fw::Prompts{[&](const fw::MessageBoxRequest& r) {
                                              std::lock_guard lock(mutex);
                                              asked.push_back(Narrow(r.text.GetString()));
                                              return IDOK;
                                          },
                                          {}}};
    const auto answered = [&](size_t n) {
        return [&, n] {
            std::lock_guard lock(mutex);
            return asked.size() >= n;
        };
    };
    struct Seen {
        std::vector<uint8_t> german;
        LanguageChoice afterGerman, afterAuto, afterLocked;
        bool autoRemovedAll = false;
        std::vector<uint8_t> lockedC, frenchOnD;
    } s;
    HANDLE lock = INVALID_HANDLE_VALUE;
    const LANGID system = ::GetSystemDefaultLangID();

    CDialogSetup dialog(0, 0);
    HWND hwnd = nullptr;
    const auto choose = [&](int index) {
        ::SendDlgItemMessageW(hwnd, IDC_SETUP_LANGUAGE, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_SETUP_LANGUAGE, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDC_SETUP_LANGUAGE)));
    };
    UiScript script(&hwnd, {
        [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        // Deutsch: 07 04 in C:\, and the next start is German.
        Do([&] { choose(3); }),
        answered(1),
        Do([&] {
            s.german = Read(C_FILE);
            s.afterGerman = ChooseUiLanguage(system);
            // Files in every place, then Auto: none is left.
            Write(D_FILE, {0x10, 0x04});
            Write(CWD_FILE, {0x0C, 0x04});
            choose(0);
        }),
        answered(2),
        Do([&] {
            s.autoRemovedAll = !Exists(C_FILE) && !Exists(D_FILE) && !Exists(CWD_FILE);
            s.afterAuto = ChooseUiLanguage(system);
            // A file in C:\ that another program holds open cannot be replaced:
            // French lands on D:\, but C:\ still decides.
            Write(C_FILE, {0x10, 0x04});
            lock = ::CreateFileW(C_FILE.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            choose(4);
        }),
        answered(3),
        Do([&] {
            ::CloseHandle(lock);
            lock = INVALID_HANDLE_VALUE;
            s.lockedC = Read(C_FILE);
            s.frenchOnD = Read(D_FILE);
            s.afterLocked = ChooseUiLanguage(system);
            ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
        }),
    }, 15000);
    dialog.DoModal();
    if (lock != INVALID_HANDLE_VALUE) ::CloseHandle(lock);
    RemoveAll();
    CHECK_FALSE(script.TimedOut());
    CAPTURE(script.StepReached());

    CHECK(s.german == std::vector<uint8_t>{0x07, 0x04});
    CHECK(s.afterGerman.langId == 1031);
    CHECK(s.afterGerman.languageIndex == 3);
    CHECK(s.autoRemovedAll);
    CHECK(s.afterAuto.languageIndex == 0);
    CHECK(s.lockedC == std::vector<uint8_t>{0x10, 0x04});
    CHECK(s.frenchOnD == std::vector<uint8_t>{0x0C, 0x04});
    CHECK(s.afterLocked.langId == 1040);
    const std::string saved = StringIn(IDS_LANGUAGE_SAVED, 1033);
    const std::string notSaved = StringIn(IDS_LANGUAGE_NOT_SAVED, 1033);
    CHECK(asked == std::vector<std::string>{saved, saved, notSaved});
    // The running program keeps its language.
    CHECK(g_languageIndex == 0);
    CHECK_FALSE(Exists(C_FILE));
    CHECK_FALSE(Exists(D_FILE));
    CHECK_FALSE(Exists(CWD_FILE));
}
