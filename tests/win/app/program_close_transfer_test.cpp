// The program closed (WM_CLOSE to the main window, as the taskbar's close
// sends it) while the Preset Manager runs a backup or a restore over TCP:
// the transfer ends as closed by the user and the program ends, the Preset
// Manager with it, also when its question whether to stop was up.
#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "connected_window.h"
#include "framework/prompts.h"
#include "link/all_presets.h"
#include "link/file_bytes.h"
#include "presets/all_presets_file.h"
#include "presets/preset_manager.h"
#include "presets/win/dialogfile.h"
#include "res/resource.h"
#include "ui_script.h"

using namespace kestra;
using namespace kestra::test;

namespace {

void Click(HWND dialog, int id)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// A run that does not end answers whatever is left up, then closes the
// main window again, so that the failure is reported rather than hung.
HWND g_unwind = nullptr;
void CALLBACK Unwind(HWND, UINT, UINT_PTR, DWORD)
{
    const auto open = OtherVisibleDialogs(g_unwind);
    for (HWND d : open)
        for (int id : {IDNO, IDOK, IDCANCEL}) ::PostMessageW(d, WM_COMMAND, id, 0);
    if (open.empty()) ::PostMessageW(g_unwind, WM_CLOSE, 0, 0);
}

}  // namespace

TEST_CASE("Closing the program over a running backup or restore ends it as closed, and the program with it")
{
    struct Case {
        PresetTransfer transfer;
        bool questionUp;  // the Preset Manager's question whether to stop is open
    };
    for (const Case c : {Case{PresetTransfer::Backup, false}, Case{PresetTransfer::Restore, false},
                         Case{PresetTransfer::Backup, true}}) {
        const bool restoring = c.transfer == PresetTransfer::Restore;
        CAPTURE(restoring);
        CAPTURE(c.questionUp);
        ConnectedWindow w;
        const auto dir = std::filesystem::temp_directory_path() /
                         ("kestra_close_" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(dir);
        const auto backup = dir / "backup.ini", restore = dir / "restore.ini";
        std::vector<uint8_t> memory(static_cast<size_t>(ALL_PRESETS_MAX_BLOCKS) * ALL_PRESETS_BLOCK_BYTES, 7);
        REQUIRE(WriteFileBytes(restore.string(), AllPresetsFileBytes(BuildAllPresetsText(memory))));
        fw::ScopedPrompts prompts{fw::Prompts{{}, [&](const fw::FileDialogRequest&, CString& path) {
                                                  path = (restoring ? restore : backup).wstring().c_str();
                                                  return true;
                                              }}};
        HWND& hwnd = w.hwnd;
        HWND dialog = nullptr;
        TransferStop stop;
        PresetTransfer stateAfter = c.transfer;
        bool managerKnown = false;
        std::vector<UiScript::Step> steps = w.UntilReadBack();
        steps.insert(steps.end(), {
            Do([&] { Click(hwnd, IDC_PRESET_MANAGER); }),
            [&] {
                const auto open = OtherVisibleDialogs(hwnd);
                dialog = open.size() == 1 ? open[0] : nullptr;
                return dialog != nullptr;
            },
            // A processor slow enough that the transfer is still running.
            Do([&] {
                w.emulator.SetPace(200);
                Click(dialog, restoring ? IDC_FILE_RESTORE_ALL : IDC_FILE_BACKUP_ALL);
            }),
            [&] {
                const int count = restoring ? w.dlg->Link().allPresetsWriteBlock.load()
                                            : w.dlg->Link().allPresetsReadBlock.load();
                return count > 0;
            },
            Do([&] {
                if (c.questionUp) Click(dialog, IDCANCEL);
            }),
            [&] { return !c.questionUp || OtherVisibleDialogs(hwnd).size() == 2; },
            Do([&] {
                const CDialogFile* manager = w.dlg->OpenPresetManager();
                ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
                // The manager's object lives until its run returns, which is
                // after this step.
                if ((managerKnown = manager != nullptr)) {
                    stop = manager->Manager().LastStop();
                    stateAfter = manager->Manager().State();
                }
            }),
            // Nothing more: the main window's run ends, every dialog with it.
            [] { return false; },
        });
        UINT_PTR unwinding = 0;
        UiScript script(&hwnd, std::move(steps), 60000, [&] {
            g_unwind = hwnd;
            unwinding = ::SetTimer(nullptr, 0, 200, Unwind);
        });
        w.dlg->DoModal();
        if (unwinding) ::KillTimer(nullptr, unwinding);

        CHECK_MESSAGE(!script.TimedOut(), "the program did not end; stopped at step " << script.StepReached());
        REQUIRE(managerKnown);
        CHECK(stateAfter == PresetTransfer::Idle);
        CHECK(stop.transfer == c.transfer);
        CHECK(stop.reason == StopReason::Closed);
        CHECK(stop.done < ALL_PRESETS_MAX_BLOCKS);
        CHECK_FALSE(w.dlg->LinksRunning());
        CHECK_FALSE(std::filesystem::exists(backup));
        std::filesystem::remove_all(dir);
    }
}
