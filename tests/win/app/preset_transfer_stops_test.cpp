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
#include "presets/preset_manager.h"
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

// When a message box's text, wrapped at its control's width as the box
// draws it, needs more room than the control has: the text and both sizes;
// else "".
std::string CutWrapped(HWND box)
{
    HWND control = ::GetDlgItem(box, 0xFFFF);
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    RECT client{};
    ::GetClientRect(control, &client);
    RECT need = client;
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    if (need.right <= client.right && need.bottom <= client.bottom) return {};
    return ItemText(box, 0xFFFF) + " needs " + std::to_string(need.right) + "x" + std::to_string(need.bottom) +
           " in " + std::to_string(client.right) + "x" + std::to_string(client.bottom);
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

// The user closes the Preset Manager over a running transfer and answers
// the question; `after` is what the user is told then (0: nothing).
struct CloseRow {
    PresetTransfer transfer;
    bool endsMeanwhile;  // the processor finishes while the question is up
    int answer;
    UINT after;
    bool closes;
    bool LeavesRunning() const { return answer == IDNO && !endsMeanwhile; }
};
constexpr CloseRow CLOSINGS[] = {
    {PresetTransfer::Backup, false, IDNO, 0, false},
    {PresetTransfer::Backup, true, IDYES, IDS_BACKUP_DONE, false},
    {PresetTransfer::Restore, false, IDNO, 0, false},
    {PresetTransfer::Restore, true, IDNO, IDS_RESTORE_DONE, false},
    {PresetTransfer::Restore, false, IDYES, IDS_RESTORE_STOPPED, true},
    {PresetTransfer::Backup, false, IDYES, IDS_BACKUP_STOPPED, true},
};

// What a row saw.
struct Closing {
    std::string question, questionCut;
    int barAtQuestion = -1, barAtAnswer = -2, countAtQuestion = 0, boxesAtAnswer = 0;
    Box after;
    bool closed = false, open = false, movedAfterNo = false;
    int barAtNo = 0;
    Idle idle;
    std::vector<uint8_t> memoryAtQuestion;  // what a backup finishing behind the question must hold
};

}  // namespace

// The processor closes the connection instead of sending backup block 300,
// and on the next connection instead of acknowledging restore block 300:
// each transfer ends at once with its message, the manager idle and no
// backup file written. Then closing the manager over a backup or a restore
// asks first, naming it, with the poll waiting meanwhile: No keeps it
// running, Yes ends it with its message, and one that finished behind the
// question is told as finished whatever the answer.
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
        const auto backup = dir / "All Sound.ini", restore = dir / "restore.ini", closed = dir / "closed.ini",
                   done = dir / "done.ini";
        REQUIRE(WriteFileBytes(restore.string(), AllPresetsFileBytes(BuildAllPresetsText(memory))));
        std::filesystem::path answer;
        // The real message boxes; the file dialogs answered.
        fw::ScopedPrompts prompts{fw::Prompts{{}, [&](const fw::FileDialogRequest&, CString& path) {
                                                  path = answer.wstring().c_str();
                                                  return true;
                                              }}};

        HWND& hwnd = w.hwnd;
        HWND dialog = nullptr, box = nullptr;
        Box backupBox, restoreBox;
        Idle afterBackup, afterRestore;
        bool backupRunning = false;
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
        // Closing over a running transfer, row by row: on a slow processor
        // (a block every 200 ms) the transfer is still running when the user
        // answers; on a fast one it finishes behind the question. A row
        // whose transfer the row before left running goes on with it.
        std::vector<Closing> seen(std::size(CLOSINGS));
        // From here on the processor drops nothing.
        add({Do([&] { w.emulator.SetFaults({}); })});
        for (size_t i = 0; i < std::size(CLOSINGS); ++i) {
            const CloseRow row = CLOSINGS[i];
            Closing* const c = &seen[i];
            const CloseRow* before = i ? &CLOSINGS[i - 1] : nullptr;
            const bool restoring = row.transfer == PresetTransfer::Restore;
            const std::string name = restoring ? "restore" : "backup";
            const auto counter = [&, restoring] {
                return restoring ? w.dlg->Link().allPresetsWriteBlock.load() : w.dlg->Link().allPresetsReadBlock.load();
            };
            const auto bar = [&] {
                return static_cast<int>(::SendDlgItemMessageW(dialog, IDC_FILE_PROGRESS, PBM_GETPOS, 0, 0));
            };
            if (before && before->closes)
                add({Do([&] { Click(hwnd, IDC_PRESET_MANAGER); }),
                     [&] {
                         const auto open = OtherVisibleDialogs(hwnd);
                         dialog = open.size() == 1 ? open[0] : nullptr;
                         return dialog != nullptr;
                     }});
            if (!(before && before->transfer == row.transfer && before->LeavesRunning()))
                add({Do([&, restoring, i] {
                         w.emulator.SetPace(200);
                         // The backup that the next row finishes is written.
                         const bool finished = i + 1 < std::size(CLOSINGS) && CLOSINGS[i + 1].endsMeanwhile;
                         answer = restoring ? restore : finished ? done : closed;
                         Click(dialog, restoring ? IDC_FILE_RESTORE_ALL : IDC_FILE_BACKUP_ALL);
                     }),
                     [&, restoring] {
                         return BarShown(dialog) && !Enabled(dialog, restoring ? IDC_FILE_BACKUP_ALL : IDC_FILE_RESTORE_ALL);
                     }});
            add({Do([&, row] {
                     if (row.endsMeanwhile) w.emulator.SetPace(1);
                     Click(dialog, IDCANCEL);
                 }),
                 [&] { return (box = BoxOver(dialog)) != nullptr; },
                 Pause(150),
                 Do([&, name, c, counter, bar] {
                     CaptureClientAsPainted(box).SavePng("preset_stop_question_" + name + suffix + ".png");
                     c->question = ItemText(box, 0xFFFF);
                     c->questionCut = CutWrapped(box);
                     c->barAtQuestion = bar();
                     c->countAtQuestion = counter();
                     w.emulator.WithProcessor([&](emu::Processor& p) { c->memoryAtQuestion = p.PresetMemory(); });
                 })});
            // The transfer moves on behind the question (or finishes), and
            // several polls would have seen it, had they gone on.
            add({[c, counter, row] { return counter() >= (row.endsMeanwhile ? BLOCKS : c->countAtQuestion + 2); },
                 Pause(200),
                 Do([&, row, c, bar] {
                     c->barAtAnswer = bar();
                     c->boxesAtAnswer = 0;
                     for (HWND d : OtherVisibleDialogs(hwnd)) c->boxesAtAnswer += ::GetWindow(d, GW_OWNER) == dialog;
                     Click(box, row.answer);
                 }),
                 [&] { return !::IsWindow(box); }});
            if (row.after)
                add(answerBox(c->after, "preset_after_question_" + name + "_" + std::to_string(i), IDOK));
            else
                add({Pause(300), Do([&, c] { c->after.seen = BoxOver(dialog) != nullptr; })});
            if (row.closes) {
                add({[&] { return !::IsWindow(dialog); }, Do([c] { c->closed = true; })});
            } else if (row.endsMeanwhile) {
                add({Do([&, c] {
                    c->open = ::IsWindowVisible(dialog) != FALSE;
                    c->idle.Read(dialog);
                })});
            } else {
                add({Do([&, c, bar] {
                         c->open = ::IsWindowVisible(dialog) != FALSE;
                         c->barAtNo = bar();
                     }),
                     WaitFor([&, c, bar] { return c->movedAfterNo = BarShown(dialog) && bar() > c->barAtNo; }, 5000)});
            }
        }
        add({Do([&] {
            w.emulator.SetPace(1);
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        })});
        UINT_PTR unwinding = 0;
        UiScript script(&hwnd, std::move(steps), 180000, [&] {
            g_unwind = hwnd;
            unwinding = ::SetTimer(nullptr, 0, 200, Unwind);
        });
        w.dlg->DoModal();
        if (unwinding) ::KillTimer(nullptr, unwinding);

        REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
        for (const char* shot : {"preset_backup_dropped", "preset_restore_dropped", "preset_manager_after_drop",
                                 "preset_stop_question_backup", "preset_stop_question_restore"})
            MESSAGE("screenshot ", std::string(shot) + suffix + ".png");
        CHECK(backupRunning);
        CHECK(backupBox.text == StopText(IDS_BACKUP_STOPPED, CUT_AT, IDS_STOP_LINK_LOST, run.language));
        CHECK(afterBackup.barHidden);
        CHECK(afterBackup.allEnabled);
        CHECK(restoreBox.text == StopText(IDS_RESTORE_STOPPED, CUT_AT, IDS_STOP_LINK_LOST, run.language));
        CHECK(afterRestore.barHidden);
        CHECK(afterRestore.allEnabled);
        for (size_t i = 0; i < std::size(CLOSINGS); ++i) {
            const CloseRow& row = CLOSINGS[i];
            const Closing& c = seen[i];
            CAPTURE(i);
            const bool restoring = row.transfer == PresetTransfer::Restore;
            CHECK(c.question ==
                  StringIn(restoring ? IDS_STOP_RESTORE_QUESTION : IDS_STOP_BACKUP_QUESTION, run.language));
            CHECK_MESSAGE(c.questionCut.empty(), c.questionCut);
            // The poll waited while the question was up, and nothing came over it.
            CHECK(c.barAtAnswer == c.barAtQuestion);
            CHECK(c.boxesAtAnswer == 1);
            if (row.after == 0) {
                CHECK_FALSE(c.after.seen);
            } else if (row.after == IDS_BACKUP_STOPPED || row.after == IDS_RESTORE_STOPPED) {
                // Closed part-way: the count is wherever the slow processor had got to.
                bool closedText = false;
                for (int n = 1; n < BLOCKS && !closedText; ++n)
                    closedText = c.after.text == StopText(row.after, n, IDS_STOP_CLOSED, run.language);
                CHECK_MESSAGE(closedText, c.after.text);
            } else {
                CHECK(c.after.text == StringIn(row.after, run.language));
            }
            if (row.closes) {
                CHECK(c.closed);
            } else if (row.endsMeanwhile) {
                CHECK(c.open);
                CHECK(c.idle.barHidden);
                CHECK(c.idle.allEnabled);
            } else {
                CHECK(c.open);
                CHECK(c.movedAfterNo);
            }
            // The backup that finished behind the question was written whole.
            if (row.after == IDS_BACKUP_DONE)
                CHECK(ReadFileBytes(done.string()) == AllPresetsFileBytes(BuildAllPresetsText(c.memoryAtQuestion)));
        }
        // Neither cut backup wrote anything, nor a temporary file beside it.
        for (const auto& path : {backup, closed}) {
            CAPTURE(path.string());
            CHECK_FALSE(std::filesystem::exists(path));
            CHECK_FALSE(std::filesystem::exists(TemporaryFileFor(path.string())));
        }
        // The restore that finished behind the question stored the whole file.
        w.emulator.WithProcessor([&](emu::Processor& p) { CHECK(p.PresetMemory() == memory); });
        std::filesystem::remove_all(dir);
    }
}
