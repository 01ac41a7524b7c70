// The Preset Manager in the connected main window over TCP when a backup or
// a restore cannot finish: the processor drops the connection in the middle
// of either, and the user closes the manager over a running one. Every
// message comes up in the real box, photographed at 96 and 192 dpi in
// English and in Chinese.
#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "connected_window.h"
#include "framework/prompts.h"
#include "link/all_presets.h"
#include "link/file_bytes.h"
#include "presets/all_presets_file.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using namespace kestra::test;

namespace {

constexpr int CUT_AT = 300;  // the block in the middle at which the processor drops the connection
constexpr int BLOCKS = 706;  // the emulator's firmware date is from 201007 on

// The real message box the Preset Manager owns, if one is up.
HWND BoxOver(HWND owner)
{
    for (HWND w : OtherVisibleDialogs(owner))
        if (::GetWindow(w, GW_OWNER) == owner) return w;
    return nullptr;
}

std::string Replaced(std::string text, const std::string& mark, const std::string& with)
{
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), with);
    return text;
}

// The stop message as the user must read it: which transfer, how far of how
// many, and why.
std::string StopText(UINT transfer, int done, UINT reason, LANGID language)
{
    std::string text = Replaced(StringIn(transfer, language), "%1", std::to_string(done));
    text = Replaced(text, "%2", std::to_string(BLOCKS));
    return Replaced(text, "%3", StringIn(reason, language));
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
bool BarShown(HWND dialog) { return ::IsWindowVisible(::GetDlgItem(dialog, IDC_FILE_PROGRESS)) != FALSE; }

void Click(HWND dialog, int id)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// What the manager showed once a transfer had ended: the buttons the
// firmware date allows (all of them here) and no bar.
struct Idle {
    bool barHidden = false, allEnabled = false;
    void Read(HWND dialog)
    {
        barHidden = !BarShown(dialog);
        allEnabled = true;
        for (int id : {IDC_FILE_LOAD_FROM_DEVICE, IDC_FILE_SAVE_TO_DEVICE, IDC_FILE_DELETE_ON_DEVICE,
                       IDC_FILE_LOAD_FROM_PC, IDC_FILE_SAVE_TO_PC, IDC_FILE_RESTORE_ALL, IDC_FILE_BACKUP_ALL})
            allEnabled = allEnabled && Enabled(dialog, id);
    }
};

// A script that ran out of time may leave a real box up, which a WM_CLOSE
// to the main window does not end: every dialog over it is answered until
// the main window can close.
HWND g_unwind = nullptr;
void CALLBACK Unwind(HWND, UINT, UINT_PTR, DWORD)
{
    const auto open = OtherVisibleDialogs(g_unwind);
    for (HWND d : open)
        for (int id : {IDYES, IDOK, IDCANCEL}) ::PostMessageW(d, WM_COMMAND, id, 0);
    if (open.empty()) ::PostMessageW(g_unwind, WM_CLOSE, 0, 0);
}

struct Box {
    std::string text;
    bool seen = false;
};

}  // namespace

// The processor closes the connection instead of sending backup block 300,
// and on the next connection instead of acknowledging restore block 300:
// each transfer ends at once with its message, the manager idle and no
// backup file written. Then, on a slow processor, closing the manager over
// a backup asks first: No keeps it running, Yes ends it with its message.
TEST_CASE("Preset Manager over TCP: a dropped connection ends backup and restore with their message; closing asks first")
{
    struct Run {
        int dpi;
        LANGID language;
    };
    for (const Run run : {Run{96, 1033}, Run{192, 1033}, Run{96, 2052}, Run{192, 2052}}) {
        CAPTURE(run.dpi);
        CAPTURE(run.language);
        const std::string suffix = "_" + std::to_string(run.dpi) + "_" + std::to_string(run.language);
        ConnectedWindow w(run.dpi, run.language,
                          {{emu::FaultKind::Close, 0x11, CUT_AT}, {emu::FaultKind::Close, 0x12, CUT_AT}});
        std::vector<uint8_t> memory(static_cast<size_t>(BLOCKS) * ALL_PRESETS_BLOCK_BYTES);
        for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 13 + 5);
        const auto dir = std::filesystem::temp_directory_path() /
                         ("kestra_stops_" + std::to_string(::GetCurrentProcessId()) + suffix);
        std::filesystem::create_directories(dir);
        const auto backup = dir / "All Sound.ini", restore = dir / "restore.ini", closed = dir / "closed.ini";
        REQUIRE(WriteFileBytes(restore.string(), AllPresetsFileBytes(BuildAllPresetsText(memory))));
        std::filesystem::path answer;
        // The real message boxes; the file dialogs answered.
        fw::ScopedPrompts prompts{fw::Prompts{{}, [&](const fw::FileDialogRequest&, CString& path) {
                                                  path = answer.wstring().c_str();
                                                  return true;
                                              }}};

        HWND& hwnd = w.hwnd;
        HWND dialog = nullptr, box = nullptr;
        Box backupBox, restoreBox, question, closedBox;
        Idle afterBackup, afterRestore;
        bool backupRunning = false, runningAfterNo = false, movedAfterNo = false, closedAfterYes = false;
        int positionAtNo = -1;
        std::vector<UiScript::Step> steps = w.UntilReadBack();
        const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
        // The box that comes up: photographed, read and answered.
        const auto answerBox = [&](Box& into, const std::string& shot, int button) {
            return std::vector<UiScript::Step>{
                [&] { box = BoxOver(dialog); return box != nullptr; },
                Pause(150),
                Do([&, shot, button] {
                    CaptureClientAsPainted(box).SavePng(shot + suffix + ".png");
                    into.text = ItemText(box, 0xFFFF);
                    into.seen = true;
                    // The button's own notification: a posted press can be
                    // undone by the pointer moving over the box meanwhile.
                    Click(box, button);
                }),
                [&] { return !::IsWindow(box); },
            };
        };
        // The link back and its read-back over, nothing over the manager.
        const auto reconnected = [&](int connections) {
            return std::vector<UiScript::Step>{
                [&, connections] { return w.emulator.Connections() >= connections && w.dlg->Reader().LinkUp(); },
                WaitFor([&] { return w.dlg->Reader().WatchdogRunning(); }, 3000),
                [&] { return !w.dlg->Reader().WatchdogRunning() && OtherVisibleDialogs(hwnd) == std::vector<HWND>{dialog}; },
                Pause(200),
            };
        };
        add({Do([&] { Click(hwnd, IDC_PRESET_MANAGER); }),
             [&] {
                 const auto open = OtherVisibleDialogs(hwnd);
                 dialog = open.size() == 1 ? open[0] : nullptr;
                 return dialog != nullptr;
             },
             Do([&] {
                 answer = backup;
                 Click(dialog, IDC_FILE_BACKUP_ALL);
             }),
             [&] { return backupRunning = !Enabled(dialog, IDC_FILE_RESTORE_ALL); }});
        add(answerBox(backupBox, "preset_backup_dropped", IDOK));
        add({Do([&] { afterBackup.Read(dialog); })});
        add(reconnected(2));
        add({Do([&] {
            answer = restore;
            Click(dialog, IDC_FILE_RESTORE_ALL);
        })});
        add(answerBox(restoreBox, "preset_restore_dropped", IDOK));
        add({Do([&] {
            afterRestore.Read(dialog);
            CaptureClientAsPainted(dialog).SavePng("preset_manager_after_drop" + suffix + ".png");
        })});
        add(reconnected(3));
        // A processor that sends a backup block every 200 ms: the backup
        // runs on through both questions.
        add({Do([&] {
                 w.emulator.SetPace(200);
                 answer = closed;
                 Click(dialog, IDC_FILE_BACKUP_ALL);
             }),
             [&] { return BarShown(dialog) && !Enabled(dialog, IDC_FILE_RESTORE_ALL); },
             Do([&] { Click(dialog, IDCANCEL); })});
        add(answerBox(question, "preset_stop_question", IDNO));
        add({Do([&] {
                 runningAfterNo = ::IsWindowVisible(dialog) && BarShown(dialog) && !Enabled(dialog, IDC_FILE_RESTORE_ALL);
                 positionAtNo = static_cast<int>(::SendDlgItemMessageW(dialog, IDC_FILE_PROGRESS, PBM_GETPOS, 0, 0));
             }),
             WaitFor([&] {
                 return movedAfterNo = ::SendDlgItemMessageW(dialog, IDC_FILE_PROGRESS, PBM_GETPOS, 0, 0) > positionAtNo;
             }, 5000),
             Do([&] { Click(dialog, IDCANCEL); })});
        add(answerBox(question, "preset_stop_question", IDYES));
        add(answerBox(closedBox, "preset_backup_closed", IDOK));
        add({[&] { return !::IsWindow(dialog); },
             Do([&] {
                 closedAfterYes = true;
                 w.emulator.SetPace(1);
                 ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
             })});
        UINT_PTR unwinding = 0;
        UiScript script(&hwnd, std::move(steps), 90000, [&] {
            g_unwind = hwnd;
            unwinding = ::SetTimer(nullptr, 0, 200, Unwind);
        });
        w.dlg->DoModal();
        if (unwinding) ::KillTimer(nullptr, unwinding);

        REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
        for (const char* shot : {"preset_backup_dropped", "preset_restore_dropped", "preset_manager_after_drop",
                                 "preset_stop_question", "preset_backup_closed"})
            MESSAGE("screenshot ", std::string(shot) + suffix + ".png");
        CHECK(backupRunning);
        CHECK(backupBox.text == StopText(IDS_BACKUP_STOPPED, CUT_AT, IDS_STOP_LINK_LOST, run.language));
        CHECK(afterBackup.barHidden);
        CHECK(afterBackup.allEnabled);
        CHECK(restoreBox.text == StopText(IDS_RESTORE_STOPPED, CUT_AT, IDS_STOP_LINK_LOST, run.language));
        CHECK(afterRestore.barHidden);
        CHECK(afterRestore.allEnabled);
        CHECK(question.text == StringIn(IDS_STOP_TRANSFER_QUESTION, run.language));
        CHECK(runningAfterNo);
        CHECK(movedAfterNo);
        CHECK(closedAfterYes);
        // Closed part-way: the count is wherever the slow processor had got to.
        bool closedText = false;
        for (int done = 1; done < BLOCKS && !closedText; ++done)
            closedText = closedBox.text == StopText(IDS_BACKUP_STOPPED, done, IDS_STOP_CLOSED, run.language);
        CHECK_MESSAGE(closedText, closedBox.text);
        // Neither cut backup wrote anything, nor a temporary file beside it.
        for (const auto& path : {backup, closed}) {
            CAPTURE(path.string());
            CHECK_FALSE(std::filesystem::exists(path));
            CHECK_FALSE(std::filesystem::exists(TemporaryFileFor(path.string())));
        }
        // The restore stored the file's blocks up to the one cut off.
        w.emulator.WithProcessor([&](emu::Processor& p) {
            CHECK(std::equal(memory.begin(), memory.begin() + (CUT_AT + 1) * ALL_PRESETS_BLOCK_BYTES,
                             p.PresetMemory().begin()));
        });
        std::filesystem::remove_all(dir);
    }
}
