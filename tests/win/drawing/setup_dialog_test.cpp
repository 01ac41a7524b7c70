// The Setup dialog under wine64: opened from the title bar of the connected
// main window and driven by posted clicks and keys, its effects seen in the
// model and in the emulated processor's log; photographed at every DPI band
// for each firmware gate and at 96 dpi in every language; and the language
// file it writes for the next start, over the three real places.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/language.h"
#include "app/messages.h"
#include "app_fixture.h"
#include "bitmap_marks.h"
#include "connected_window.h"
#include "framework/prompts.h"
#include "framework/resources.h"
#include "model/blocks.h"
#include "presets/setup.h"
#include "presets/win/dialogsetup.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using namespace kestra::test;

namespace {

constexpr std::array<int, 5> BAND_DPI = {96, 120, 144, 168, 192};

std::string Utf8(const CString& text) { return Narrow(text.GetString()); }

// Returns the combo's current selection index, or CB_ERR (-1) when nothing is selected, the same
// value the Seen fields start from.
int ComboSelection(HWND dialog, int id) { return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

// CB_SETCURSEL sent by code does not notify the parent, so the CBN_SELCHANGE a user's pick would
// raise is posted afterwards and the dialog handles it in its own message loop.
void Choose(HWND dialog, int id, int index)
{
    ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Types into a box and presses Enter in it, as the user does.
void TypeAndEnter(HWND dialog, int id, const wchar_t* text)
{
    ::SetDlgItemTextW(dialog, id, text);
    // The key goes to the edit control itself, not to the dialog, so the control's own Enter
    // handling runs first.
    PostKey(::GetDlgItem(dialog, id), VK_RETURN);
}

// Both helpers look the control up by id; IsWindowVisible is true only when the control and every
// parent are visible, so Shown is false while the dialog itself is hidden.
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
bool Shown(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }

// Answers every message box: the factory-reset question from a list of
// answers, everything else with OK; records every text asked.
struct Answers {
    // Consumed front first, one answer per factory-reset question; once it is empty, that question
    // gets IDOK like every other box.
    std::vector<int> resetAnswers;
    // Every message box text in arrival order, the reset question included; Count reads its size
    // under the same mutex the callbacks write it under.
    std::vector<std::string> asked;
    std::mutex mutex;
    // While this member lives, the program's message boxes and file dialogs are answered by these
    // two callbacks instead of being shown.
    fw::ScopedPrompts prompts{fw::Prompts{[this](const fw::MessageBoxRequest& r) {
                                              std::lock_guard lock(mutex);
                                              asked.push_back(Utf8(r.text));
                                              // The text is compared with the 1033 string, so a
                                              // reset question only matches while the program's
                                              // prompts come in that language.
                                              if (Utf8(r.text) == StringIn(IDS_CONFIRM_FACTORY_RESET, 1033) &&
                                                  !resetAnswers.empty()) {
                                                  // Taking the front and erasing it makes the first
                                                  // reset click get IDNO and the second IDYES in the
                                                  // first test.
                                                  const int answer = resetAnswers.front();
                                                  resetAnswers.erase(resetAnswers.begin());
                                                  return answer;
                                              }
                                              return IDOK;
                                          },
                                          [this](const fw::FileDialogRequest& r, CString&) {
                                              std::lock_guard lock(mutex);
                                              // Only the default extension asked for is kept;
                                              // returning false reports the file dialog as
                                              // cancelled, so the firmware import stops there.
                                              fileDialogs.push_back(Utf8(r.defaultExt));
                                              return false;  // cancelled
                                          }}};
    std::vector<std::string> fileDialogs;
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return asked.size();
    }
};

// Adds, on top of the connected main window, the handle of the Setup dialog now open and the lines
// the emulator logs.
struct SetupWindow : ConnectedWindow {
    // Cleared when Open clicks and set once exactly one other dialog shows, so a stale handle from
    // the last opening is never reused.
    HWND dialog = nullptr;
    // Filled by the callback the first test hands to SetLog; Log copies it through WithProcessor
    // rather than reading it directly.
    std::vector<std::string> log;

    // Three steps: click Setup on the title bar, wait until exactly one other visible dialog
    // exists and take it, then pause so it can paint.
    std::vector<UiScript::Step> Open()
    {
        return {Do([this] { dialog = nullptr; PostClick(hwnd, IDC_SETUP); }),
                [this] {
                    const auto others = OtherVisibleDialogs(hwnd);
                    // Zero dialogs, or two (Setup and a message box, say), keep this step waiting.
                    if (others.size() != 1) return false;
                    dialog = others.front();
                    return true;
                },
                Pause(60)};
    }
    // Ready only when the handle no longer names a window and no other dialog is visible, so an
    // About box or message box still up keeps the wait going.
    UiScript::Step Closed()
    {
        return [this] { return !::IsWindow(dialog) && OtherVisibleDialogs(hwnd).empty(); };
    }
    // Copies `count` bytes from index `from` of the processor's buffer inside WithProcessor; (306,
    // 35) reads indexes 306 through 340. The range must lie inside the buffer.
    std::vector<uint8_t> EqUser2(size_t from, size_t count)
    {
        std::vector<uint8_t> bytes;
        emulator.WithProcessor([&](emu::Processor& p) {
            auto b = p.EqUser2();
            bytes.assign(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + count));
        });
        return bytes;
    }
    // The power word as the emulated processor holds it now, read inside WithProcessor.
    uint32_t ProcessorPowerWord()
    {
        uint32_t word = 0;
        emulator.WithProcessor([&](emu::Processor& p) { word = p.powerSettings; });
        return word;
    }
    std::vector<std::string> Log()
    {
        std::vector<std::string> copy;
        emulator.WithProcessor([&](emu::Processor&) { copy = log; });
        return copy;
    }
    // Index of the first log line at or after `from` that contains text, or -1.
    int Find(const std::string& text, int from = 0)
    {
        // Works on a snapshot; a negative `from` is clamped to 0, and passing an earlier hit as
        // `from` finds lines at or after it, which is how the reset's windows are placed after the
        // reset line.
        const std::vector<std::string> lines = Log();
        for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

// Drives one modal run of the connected main window through a single script: each reading lands in
// Seen during the run and all checks come after DoModal returns.
TEST_CASE("Setup from the title bar: the model's values, the boxes' commits and steps, the actions, on the wire")
{
    SetupWindow w;
    Answers answers;
    // First factory-reset click is refused, the second accepted.
    answers.resetAnswers = {IDNO, IDYES};
    // Auto mute 7s, power save on after 120 s, as the processor reports it.
    const uint32_t reported = PackPowerWord({2, 1, 120});
    // Seeded before the read-back steps so the dialog's power values come from the processor:
    // auto-mute index 2, power save on, 120 s.
    w.emulator.WithProcessor([&](emu::Processor& p) { p.powerSettings = reported; });
    // Each default is the opposite of the expected outcome (false, -1, true for the seconds box
    // after the toggle), so a step never reached fails its check.
    struct Seen {
        std::string mixShown, secondsShown, mixAfterEnter, mixAfterUp, secondsAfterEnter, secondsAfterStep;
        int autoMuteShown = -1, languageShown = -1;
        bool secondsEnabled = false, openAfterEnter = false, secondsEnabledAfterToggle = true, offFace = false,
             onFace = false;
        int levelAfterEnter = -1, levelAfterUp = -1, levelAfterBadText = -1;
        uint32_t wordAfterSeconds = 0, wordAfterStep = 0, wordAfterToggle = 0, wordAfterMute = 0;
        std::vector<uint8_t> byte48;
        bool escClosed = false, closeClosed = false, setupGoneBeforeAbout = false, aboutShown = false,
             firmwareClosed = false;
        bool openAfterNo = false, modelKeptAfterNo = false, modelClearedAfterYes = false;
        std::vector<uint8_t> groupsBefore, groupsAfter, groupsSent;
        std::string mixOnReopen;
        int factoryLine = -1, window280 = -1, window336 = -1;
    } s;

    // The connected window's own steps come first; every later group is appended through `add` in
    // order.
    std::vector<UiScript::Step> steps = w.UntilReadBack();
    const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add({Do([&] {
             // Level 25 and mix off; the wait on byte 48 holding 25 shows the change has reached
             // the processor before the dialog opens, which then shows "-25dB".
             EditModel(*w.dlg, [](Model& m) { m.highMixLevel = 25; m.highMixOn = 0; });
             // Logging starts here, so every Find sees only lines from this point on.
             w.emulator.SetLog([&](std::string_view line) { w.log.emplace_back(line); });
         }),
         WaitFor([&] { return w.EqUser2(48, 1)[0] == 25; }, 5000)});

    // Opened: the model's values; Enter commits the typed volume and keeps the dialog.
    add(w.Open());
    add({Do([&] {
             s.mixShown = ItemText(w.dialog, IDC_SETUP_MIX_VOLUME);
             s.secondsShown = ItemText(w.dialog, IDC_SETUP_SECONDS);
             s.autoMuteShown = ComboSelection(w.dialog, IDC_SETUP_AUTO_MUTE);
             s.languageShown = ComboSelection(w.dialog, IDC_SETUP_LANGUAGE);
             s.secondsEnabled = Enabled(w.dialog, IDC_SETUP_SECONDS);
             // Typed without the unit: after Enter the box reads "-12dB" and the model holds 12,
             // and byte 48 becomes 0x0C, i.e. 12.
             TypeAndEnter(w.dialog, IDC_SETUP_MIX_VOLUME, L"-12");
         }),
         Pause(80),
         Do([&] {
             s.openAfterEnter = ::IsWindowVisible(w.dialog) != FALSE;
             s.mixAfterEnter = ItemText(w.dialog, IDC_SETUP_MIX_VOLUME);
             s.levelAfterEnter = g_model.highMixLevel;
         }),
         WaitFor([&] { return w.EqUser2(48, 1)[0] == 0x0C; }, 5000),
         Do([&] {
             // Taken after the wait above has already seen 0x0C, so it records the committed byte.
             s.byte48 = w.EqUser2(48, 1);
             // The box's own text is too long to be read back: nothing changes.
             TypeAndEnter(w.dialog, IDC_SETUP_MIX_VOLUME, L"-30dB");
         }),
         Pause(60),
         Do([&] {
             // Still 12 from the earlier Enter, since the rejected text changed nothing.
             s.levelAfterBadText = g_model.highMixLevel;
             // Up arrow in the volume box steps 12 to 11, shown as "-11dB": up makes the value
             // less negative.
             PostKey(::GetDlgItem(w.dialog, IDC_SETUP_MIX_VOLUME), VK_UP);
         }),
         Pause(60),
         Do([&] {
             s.levelAfterUp = g_model.highMixLevel;
             s.mixAfterUp = ItemText(w.dialog, IDC_SETUP_MIX_VOLUME);
             // Typed with its unit; only the seconds field of the word changes, 120 to 45, with
             // index 2 and power save on kept.
             TypeAndEnter(w.dialog, IDC_SETUP_SECONDS, L"45s");
         }),
         WaitFor([&] { return w.ProcessorPowerWord() == PackPowerWord({2, 1, 45}); }, 5000),
         Do([&] {
             s.wordAfterSeconds = w.ProcessorPowerWord();
             s.secondsAfterEnter = ItemText(w.dialog, IDC_SETUP_SECONDS);
             // Down arrow steps 45 to 44.
             PostKey(::GetDlgItem(w.dialog, IDC_SETUP_SECONDS), VK_DOWN);
         }),
         WaitFor([&] { return w.ProcessorPowerWord() == PackPowerWord({2, 1, 44}); }, 5000),
         Do([&] {
             s.wordAfterStep = w.ProcessorPowerWord();
             s.secondsAfterStep = ItemText(w.dialog, IDC_SETUP_SECONDS);
             // Read before the click: the switch's centre matches the band-0 bitmap for on and
             // enabled.
             s.onFace = ShowsInMiddle(CaptureClientAsPainted(w.dialog), ChildRect(w.dialog, IDC_SETUP_POWER_SWITCH),
                                      BitmapCentre(PowerSwitchBitmap(0, true, true)));
             // Toggling power save off gives {2, 0, 44} and, after the pause, a disabled seconds
             // box and the off face.
             PostClick(w.dialog, IDC_SETUP_POWER_SWITCH);
         }),
         WaitFor([&] { return w.ProcessorPowerWord() == PackPowerWord({2, 0, 44}); }, 5000),
         Pause(60),
         Do([&] {
             s.wordAfterToggle = w.ProcessorPowerWord();
             s.secondsEnabledAfterToggle = Enabled(w.dialog, IDC_SETUP_SECONDS);
             s.offFace = ShowsInMiddle(CaptureClientAsPainted(w.dialog), ChildRect(w.dialog, IDC_SETUP_POWER_SWITCH),
                                       BitmapCentre(PowerSwitchBitmap(0, false, true)));
             // Picks entry 5 of the auto-mute list; only the first field of the word changes,
             // giving {5, 0, 44}.
             Choose(w.dialog, IDC_SETUP_AUTO_MUTE, 5);
         }),
         WaitFor([&] { return w.ProcessorPowerWord() == PackPowerWord({5, 0, 44}); }, 5000),
         Do([&] {
             s.wordAfterMute = w.ProcessorPowerWord();
             // Escape ends the dialog; Closed then waits until no other dialog is visible.
             PostKey(w.dialog, VK_ESCAPE);
         }),
         WaitFor(w.Closed(), 3000), Do([&] { s.escClosed = !::IsWindow(w.dialog); })});

    // Reopened: the volume the model now holds; the close button ends it.
    add(w.Open());
    // On reopening, the volume box shows the model's level after the Up step, -11dB; then the
    // close button is clicked.
    add({Do([&] { s.mixOnReopen = ItemText(w.dialog, IDC_SETUP_MIX_VOLUME); PostClick(w.dialog, IDCANCEL); }),
         WaitFor(w.Closed(), 3000), Do([&] { s.closeClosed = !::IsWindow(w.dialog); })});

    // About: the Setup dialog has ended when the About box shows.
    HWND setup = nullptr;
    add(w.Open());
    // The Setup handle is kept so that the About box can be told apart from it.
    add({Do([&] { setup = w.dialog; PostClick(w.dialog, IDC_SETUP_ABOUT); }),
         WaitFor([&] {
             const auto others = OtherVisibleDialogs(w.hwnd);
             // Exactly one other dialog, and not the Setup one, means About has replaced it.
             return others.size() == 1 && others.front() != setup;
         }, 3000),
         Do([&] {
             const auto others = OtherVisibleDialogs(w.hwnd);
             s.aboutShown = others.size() == 1 && others.front() != setup;
             s.setupGoneBeforeAbout = !::IsWindowVisible(setup);
             // About is dismissed with IDOK so that Closed can see no dialog left.
             if (s.aboutShown) ::PostMessageW(others.front(), WM_COMMAND, IDOK, 0);
         }),
         WaitFor(w.Closed(), 3000)});

    // Firmware: the dialog ends, then the import asks for an image (cancelled here).
    add(w.Open());
    // The Setup dialog must be gone before the import's file dialog; the recorded request is
    // checked later as {"img"}.
    add({Do([&] { PostClick(w.dialog, IDC_SETUP_FIRMWARE); }), WaitFor(w.Closed(), 3000),
         Do([&] { s.firmwareClosed = !::IsWindow(w.dialog); })});

    // Factory reset: linked channels, a bridge and an overlay first; No keeps
    // them and the dialog, Yes clears them and sends 17, then the windows.
    add({Do([&] {
             // Linked channels, a bridge and an overlay set before the reset; the wait on byte 340
             // shows they reached the processor, and bytes 306 through 340 are kept for
             // comparison.
             EditModel(*w.dlg, [](Model& m) {
                 m.linkGroups[0] = 0x0003;
                 m.linkGroups[1] = 0x0003;
                 m.bridgeMode[2] = BRIDGE_BASIS_FIRST;
                 m.overlayMask = 0x0010;
             });
         }),
         WaitFor([&] { return w.EqUser2(340, 1)[0] == 0x04; }, 5000),
         Do([&] { s.groupsBefore = w.EqUser2(306, 35); })});
    add(w.Open());
    // Any message box raises Count, so the first one answered after the click is the reset
    // question, answered No; the pause lets the refusal settle before reading.
    add({Do([&] { PostClick(w.dialog, IDC_SETUP_FACTORY_RESET); }), WaitFor([&] { return answers.Count() >= 1; }, 3000),
         Pause(150),
         Do([&] {
             s.openAfterNo = ::IsWindowVisible(w.dialog) != FALSE;
             // No also means nothing reached the processor: no "factory reset" line in the log
             // yet.
             s.modelKeptAfterNo = g_model.linkGroups[0] == 3 && g_model.bridgeMode[2] == 1 && g_model.overlayMask == 0x10 &&
                                  w.Find("factory reset") < 0;
             // The second question gets Yes, which ends the dialog.
             PostClick(w.dialog, IDC_SETUP_FACTORY_RESET);
         }),
         WaitFor(w.Closed(), 3000),
         Do([&] {
             s.modelClearedAfterYes = g_model.linkGroups[0] == 0 && g_model.linkGroups[1] == 0 &&
                                      g_model.bridgeMode[2] == 0 && g_model.overlayMask == 0;
         }),
         // The 17 first, then both windows after it: the overlay written above
         // left a window at 336 in the log already, which must not end the wait
         // while the 17 is still on its way to the processor.
         WaitFor([&] {
             const int reset = w.Find("factory reset");
             return reset >= 0 && w.Find("write EqUser2 window at 280", reset) >= 0 &&
                    w.Find("write EqUser2 window at 336", reset) >= 0;
         }, 5000),
         Do([&] {
             // Line indexes recorded for the ordering checks: both windows must come after the
             // reset line.
             s.factoryLine = w.Find("factory reset");
             s.window280 = w.Find("write EqUser2 window at 280", s.factoryLine);
             s.window336 = w.Find("write EqUser2 window at 336", s.factoryLine);
             s.groupsAfter = w.EqUser2(306, 35);
             // What the windows carried: the processor's copy as the program keeps it.
             std::lock_guard lock(w.dlg->Link().ModelMutex());
             s.groupsSent.assign(g_model.eqUser2Sent + 306, g_model.eqUser2Sent + 341);
         }),
         Do([&] { ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0); })});

    // The steps run against the main window while DoModal pumps its messages; the final WM_CLOSE
    // ends DoModal, and 60000 bounds the whole run.
    UiScript script(&w.hwnd, std::move(steps), 60000);
    w.dlg->DoModal();
    // Clearing the callback stops later emulator lines from being pushed into w.log after the run.
    w.emulator.SetLog({});
    CHECK_FALSE(script.TimedOut());
    // Shows how far the script got when any later check fails.
    CAPTURE(script.StepReached());

    CHECK(s.mixShown == "-25dB");
    CHECK(s.secondsShown == "120s");
    CHECK(s.autoMuteShown == 2);
    // The language list opens on the program's current language index.
    CHECK(s.languageShown == g_languageIndex);
    CHECK(s.secondsEnabled);
    CHECK(s.openAfterEnter);
    CHECK(s.mixAfterEnter == "-12dB");
    CHECK(s.levelAfterEnter == 12);
    CHECK(s.byte48 == std::vector<uint8_t>{0x0C});
    // The processor log records the committed level as byte 48 with value 12.
    CHECK(w.Find("byte 48 12") >= 0);
    CHECK(s.levelAfterBadText == 12);
    CHECK(s.levelAfterUp == 11);
    CHECK(s.mixAfterUp == "-11dB");
    CHECK(s.wordAfterSeconds == PackPowerWord({2, 1, 45}));
    CHECK(s.secondsAfterEnter == "45s");
    CHECK(s.wordAfterStep == PackPowerWord({2, 1, 44}));
    CHECK(s.secondsAfterStep == "44s");
    CHECK(s.onFace);
    CHECK(s.wordAfterToggle == PackPowerWord({2, 0, 44}));
    CHECK_FALSE(s.secondsEnabledAfterToggle);
    CHECK(s.offFace);
    CHECK(s.wordAfterMute == PackPowerWord({5, 0, 44}));
    CHECK(w.Find("power setting 0x005802") >= 0);  // 44 s, off, 7s: 1F 02 58 00
    CHECK(s.escClosed);
    CHECK(s.mixOnReopen == "-11dB");
    CHECK(s.closeClosed);
    CHECK(s.aboutShown);
    CHECK(s.setupGoneBeforeAbout);
    CHECK(s.firmwareClosed);
    CHECK(answers.fileDialogs == std::vector<std::string>{"img"});
    CHECK(s.openAfterNo);
    CHECK(s.modelKeptAfterNo);
    CHECK(s.modelClearedAfterYes);
    CHECK(std::any_of(s.groupsBefore.begin(), s.groupsBefore.end(), [](uint8_t b) { return b != 0; }));
    // Both the processor's bytes and the program's sent copy of 306 through 340 are all zero after
    // Yes.
    CHECK(s.groupsAfter == std::vector<uint8_t>(35, 0));
    CHECK(s.groupsSent == std::vector<uint8_t>(35, 0));
    CHECK(s.factoryLine >= 0);
    CHECK(s.window280 > s.factoryLine);
    CHECK(s.window336 > s.factoryLine);
    // The 17 is one byte, alone in its frame.
    CHECK(w.Find("5A 01 17 17") == s.factoryLine);
}

namespace {

// A firmware date and device type fed to SetupDialogLayout, which decides the gate; the name only
// labels the screenshot.
struct Gate {
    const char* name;
    int firmwareDate;
    int deviceType;
};
constexpr Gate GATES[] = {
    {"rows", 220905, DEVICE_16CH},
    {"disabled", 201208, DEVICE_12CH},
    {"hidden", 201208, DEVICE_6CH},
};

// The control's text when it does not fit its window (wrapped where the
// static wraps), else "".
std::string CutText(HWND dialog, int id)
{
    // Hidden controls are never reported, since they cannot show cut text.
    HWND control = ::GetDlgItem(dialog, id);
    if (!::IsWindowVisible(control)) return {};
    // At most 255 characters are read; longer text is measured truncated.
    wchar_t text[256] = {};
    ::GetWindowTextW(control, text, 256);
    RECT client{};
    ::GetClientRect(control, &client);
    RECT need = client;
    // The text is measured with the control's own font; DT_CALCRECT with DT_WORDBREAK grows `need`
    // to the height the wrapped text takes within the client width, so a taller or wider result
    // means it is cut.
    HDC dc = ::GetDC(control);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    ::DrawTextW(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return need.right > client.right || need.bottom > client.bottom ? std::to_string(id) + " \"" + Narrow(text) + "\""
                                                                     : std::string();
}

// A caption drawn on a button, or an entry of a list, that is wider than its place.
std::string CutCaption(HWND dialog, int id, const CString& text, int height, int room)
{
    // Measured in the dialog font built at the given height, on one line, without wrapping.
    CFont font;
    CSecondaryDialog::CreateDialogFont(font, height);
    HDC dc = ::GetDC(dialog);
    HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(font));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(dialog, dc);
    // Reported as the id and the text when its width exceeds `room`, else an empty string.
    return extent.cx > room ? std::to_string(id) + " \"" + Utf8(text) + "\"" : std::string();
}

// Opens the dialog alone on the template of its band, checks it against its
// layout and photographs it.
void Photograph(int band, LANGID language, const Gate& gate)
{
    // Each photograph starts from a fresh process state and model in the given language, so
    // earlier runs leave nothing behind.
    PrepareProcess(language);
    FreshModel();
    // The band indexes BAND_DPI, and the title height follows from that DPI; both globals are set
    // before the layout and template are built from them.
    g_dpiX = BAND_DPI[static_cast<size_t>(band)];
    g_dialogTitleHeight = DialogTitleHeight(g_dpiX);
    g_model.firmwareDate = gate.firmwareDate;
    g_model.deviceType = gate.deviceType;
    const std::string name = std::string("setup_") + gate.name + "_band" + std::to_string(band) + "_" +
                             std::to_string(language);
    CAPTURE(name);
    // The expected layout depends on DPI, device and firmware, and on the size of this band's
    // close-button bitmap.
    const SetupLayout layout = SetupDialogLayout(g_dpiX, gate.deviceType, gate.firmwareDate,
                                                 ResourceBitmapSize(res::DIALOG_CLOSE_NORMAL_BITMAPS[static_cast<size_t>(band)]));
    DWORD size = 0;
    const void* t = fw::LoadResourceBytes(AfxGetResourceHandle(), RT_DIALOG, MAKEINTRESOURCEW(IDD_SETUP),
                                          AfxGetResourceLanguage(), &size);
    REQUIRE(t);
    // The template's font is scaled to the band: 8 * 96 / 96 = 8 points at band 0, 8 * 192 / 96 =
    // 16 at band 4.
    const std::vector<BYTE> tmpl = TemplateWithPointSize(t, size, static_cast<WORD>(8 * g_dpiX / 96));

    // Power word {3, 1, 300}: power save on, so with the rows shown and enabled the switch should
    // show its on face.
    CDialogSetup dialog(30, PackPowerWord({3, 1, 300}));
    dialog.InitModalIndirect(reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()));
    HWND hwnd = nullptr;
    std::vector<std::string> misplaced, cut, overlapping;
    SIZE client{};
    RECT close{};
    // What the dialog shows is read while it is up: its items are gone after DoModal.
    bool switchFace = false, rowsShown = false, inputsEnabled = false, autoMuteEnabled = true, autoMuteShown = true;
    LRESULT hitBody = 0;
    UiScript script(&hwnd, {
        [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        Pause(120),
        [&] {
            // Every measurement happens inside this one step, while the dialog is up.
            RECT c{};
            ::GetClientRect(hwnd, &c);
            client = {c.right, c.bottom};
            close = ChildRect(hwnd, IDCANCEL);
            // Rows hidden: the rest keeps the template's places.
            if (layout.gate == SetupGate::RowsHidden) {
                // x, y, width and height in dialog units, each scaled on its own
                // as the dialog manager does.
                const std::pair<int, RECT> templatePlaces[] = {
                    {IDC_SETUP_MIX_VOLUME, {134, 33, 58, 12}}, {IDC_SETUP_LANGUAGE_LABEL, {43, 53, 86, 8}},
                    {IDC_SETUP_FIRMWARE, {117, 70, 75, 14}},   {IDC_SETUP_FACTORY_RESET, {117, 92, 75, 14}},
                    {IDC_SETUP_ABOUT, {117, 114, 75, 14}}};
                // Each field is mapped on its own, so width and height are scaled as sizes and
                // only then turned into right and bottom edges.
                for (auto [id, units] : templatePlaces) {
                    RECT scaled = units;
                    ::MapDialogRect(hwnd, &scaled);
                    const RECT want{scaled.left, scaled.top, scaled.left + scaled.right, scaled.top + scaled.bottom};
                    const RECT r = ChildRect(hwnd, id);
                    if (!::EqualRect(&r, &want))
                        misplaced.push_back(std::to_string(id) + " at " + std::to_string(r.left) + "," +
                                            std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                                            std::to_string(r.bottom) + " not " + std::to_string(want.left) + "," +
                                            std::to_string(want.top) + "," + std::to_string(want.right) + "," +
                                            std::to_string(want.bottom));
                }
            }
            // Left, top and width must match the layout exactly; combos skip the height check.
            for (const SetupPlace& p : layout.places) {
                const RECT r = ChildRect(hwnd, p.id);
                const bool combo = p.id == IDC_SETUP_LANGUAGE || p.id == IDC_SETUP_AUTO_MUTE;
                // A closed combo box is as high as its selection field.
                if (r.left != p.rect.x || r.top != p.rect.y || r.right - r.left != p.rect.w ||
                    (!combo && r.bottom - r.top != p.rect.h))
                    misplaced.push_back(std::to_string(p.id));
            }
            // Whatever the gate, nothing shown overlaps anything else shown.
            std::vector<int> ids = {IDC_SETUP_MIX_LABEL, IDC_SETUP_MIX_VOLUME, IDC_SETUP_LANGUAGE_LABEL,
                                    IDC_SETUP_LANGUAGE, IDC_SETUP_AUTO_MUTE_LABEL, IDC_SETUP_AUTO_MUTE,
                                    IDC_SETUP_POWER_SAVE_LABEL, IDC_SETUP_SECONDS, IDC_SETUP_POWER_SWITCH,
                                    IDC_SETUP_FIRMWARE, IDC_SETUP_FACTORY_RESET, IDC_SETUP_ABOUT, IDCANCEL,
                                    IDC_SETUP_TITLE};
            // Every pair is checked once, and only when both are shown, so hidden rows never count
            // as overlaps.
            for (size_t i = 0; i < ids.size(); ++i)
                for (size_t j = i + 1; j < ids.size(); ++j) {
                    if (!Shown(hwnd, ids[i]) || !Shown(hwnd, ids[j])) continue;
                    RECT a = ChildRect(hwnd, ids[i]), b = ChildRect(hwnd, ids[j]), both{};
                    if (::IntersectRect(&both, &a, &b))
                        overlapping.push_back(std::to_string(ids[i]) + "/" + std::to_string(ids[j]));
                }
            for (int id : {IDC_SETUP_TITLE, IDC_SETUP_MIX_LABEL, IDC_SETUP_LANGUAGE_LABEL, IDC_SETUP_AUTO_MUTE_LABEL,
                           IDC_SETUP_POWER_SAVE_LABEL})
                if (std::string c2 = CutText(hwnd, id); !c2.empty()) cut.push_back(c2);
            const std::pair<int, UINT> buttons[] = {{IDC_SETUP_FIRMWARE, IDS_SETUP_FIRMWARE_UPDATE},
                                                    {IDC_SETUP_FACTORY_RESET, IDS_SETUP_FACTORY_RESET},
                                                    {IDC_SETUP_ABOUT, IDS_ABOUTBOX}};
            for (auto [id, text] : buttons) {
                const RECT r = ChildRect(hwnd, id);
                // The caption needs 4 pixels to spare inside the button's width, measured at the
                // font height of 12 scaled by DPI.
                if (std::string c2 = CutCaption(hwnd, id, LoadAppString(text), ScaleByDpi(12), r.right - r.left - 4);
                    !c2.empty())
                    cut.push_back(c2);
            }
            // Each list entry beside the drop button.
            for (int id : {IDC_SETUP_LANGUAGE, IDC_SETUP_AUTO_MUTE}) {
                const RECT r = ChildRect(hwnd, id);
                // The drop button is taken as wide as the combo is high: a combo 100 wide and 20
                // high leaves 100 - 20 - 4 = 76 for an entry.
                const int room = r.right - r.left - (r.bottom - r.top) - 4;
                const int count = static_cast<int>(::SendDlgItemMessageW(hwnd, id, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                    wchar_t item[64] = {};
                    ::SendDlgItemMessageW(hwnd, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                    if (std::string c2 = CutCaption(hwnd, id, CString(item), ScaleByDpi(12), room); !c2.empty())
                        cut.push_back(c2);
                }
            }
            // The rows count as shown only if all five controls are visible.
            rowsShown = Shown(hwnd, IDC_SETUP_AUTO_MUTE) && Shown(hwnd, IDC_SETUP_POWER_SWITCH) &&
                        Shown(hwnd, IDC_SETUP_SECONDS) && Shown(hwnd, IDC_SETUP_AUTO_MUTE_LABEL) &&
                        Shown(hwnd, IDC_SETUP_POWER_SAVE_LABEL);
            autoMuteEnabled = Enabled(hwnd, IDC_SETUP_AUTO_MUTE);
            autoMuteShown = Shown(hwnd, IDC_SETUP_AUTO_MUTE);
            inputsEnabled = Enabled(hwnd, IDC_SETUP_AUTO_MUTE) && Enabled(hwnd, IDC_SETUP_POWER_SWITCH) &&
                            Enabled(hwnd, IDC_SETUP_SECONDS);
            const ClientPixels shot = CaptureClientAsPainted(hwnd);
            shot.SavePng(ShotPath(name));
            // The expected face depends on inputsEnabled, so a disabled row must show the disabled
            // face even with power save on.
            if (rowsShown)
                switchFace = ShowsInMiddle(shot, ChildRect(hwnd, IDC_SETUP_POWER_SWITCH),
                                           BitmapCentre(PowerSwitchBitmap(band, true, inputsEnabled)));
            // A point 3 pixels in from the client's bottom-left corner, in screen coordinates;
            // HTCAPTION there means the dialog's body drags like a title bar.
            POINT body{3, static_cast<int>(client.cy) - 3};
            ::ClientToScreen(hwnd, &body);
            hitBody = ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(body.x, body.y));
            ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
    }, 10000);
    dialog.DoModal();
    CHECK_FALSE(script.TimedOut());
    CHECK(client.cx == layout.client.cx);
    CHECK(client.cy == layout.client.cy);
    CHECK(close.left == layout.close.x);
    // The close button lies flush with the top and right edges of the client area.
    CHECK(close.top == 0);
    CHECK(close.right == client.cx);
    std::string misplacedText;
    for (const std::string& m : misplaced) misplacedText += m + "; ";
    CAPTURE(misplacedText);
    CHECK(misplaced.empty());
    CHECK(overlapping.empty());
    CHECK(cut.empty());
    CHECK(hitBody == HTCAPTION);
    // Checks per gate: enabled rows with the on face, disabled rows, or the hidden auto-mute row.
    switch (layout.gate) {
    case SetupGate::Rows:
        CHECK(rowsShown);
        CHECK(inputsEnabled);
        CHECK(switchFace);
        break;
    case SetupGate::RowsDisabled:
        CHECK(rowsShown);
        CHECK_FALSE(autoMuteEnabled);
        CHECK(switchFace);  // the off face while disabled, though power save is on
        break;
    case SetupGate::RowsHidden:
        CHECK_FALSE(autoMuteShown);
        break;
    }
    MESSAGE("screenshot ", ShotPath(name));
}

}  // namespace

TEST_CASE("the Setup dialog at every band for each firmware gate, and at 96 dpi in every language")
{
    // Photograph overwrites both globals, so they are restored once all photographs are done.
    const int savedDpi = g_dpiX;
    const int savedTitle = g_dialogTitleHeight;
    // 3 gates times 5 bands in language 2052 gives 15 shots, then 4 languages at band 0 for the
    // first gate, plus 1 more: 20 in all.
    for (const Gate& gate : GATES)
        for (int band = 0; band < 5; ++band) Photograph(band, 2052, gate);
    for (LANGID language : {1033, 1031, 1036, 1040}) Photograph(0, language, GATES[0]);
    // The widest texts at the largest band too.
    Photograph(4, 1031, GATES[0]);
    g_dpiX = savedDpi;
    g_dialogTitleHeight = savedTitle;
}
