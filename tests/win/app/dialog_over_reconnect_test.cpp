// A dialog of the main window open while the processor drops the TCP
// connection and comes back: the read-back that follows shows its progress
// dialog over that dialog, and when it closes the dialog is still the one
// the user works in, above the main window, and a real click on its close
// button closes it. Twice in a row, since each reconnection repeats it.
#include <doctest/doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "connected_window.h"
#include "res/resource.h"
#include "ui_script.h"

using namespace kestra;
using namespace kestra::test;

namespace {

constexpr int RECONNECTS = 2;

// Whether `upper` is above `lower` in the z-order of the top-level windows.
bool Above(HWND upper, HWND lower)
{
    for (HWND w = ::GetWindow(upper, GW_HWNDNEXT); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

}  // namespace

TEST_CASE("A dialog open over a reconnection stays on top and usable after each read-back")
{
    struct Case {
        const char* name;
        int button;  // the main window's button that opens it
    };
    for (const Case c : {Case{"Preset Manager", IDC_PRESET_MANAGER}, Case{"Setup", IDC_SETUP}}) {
        const std::string name = c.name;
        CAPTURE(name);
        ConnectedWindow w;
        HWND& hwnd = w.hwnd;
        HWND dialog = nullptr;
        int progressShown = 0, activeAfter = 0, aboveAfter = 0;
        bool clickStarted = false, closedByClick = false;
        std::vector<UiScript::Step> steps = w.UntilReadBack();
        const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
        add({Do([&] { ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0); }),
             [&] {
                 const auto open = OtherVisibleDialogs(hwnd);
                 dialog = open.size() == 1 ? open[0] : nullptr;
                 return dialog != nullptr;
             }});
        for (int round = 1; round <= RECONNECTS; ++round) {
            add({Do([&] { w.emulator.SetAway(true); }),
                 [&] { return !w.dlg->Reader().LinkUp(); },
                 Do([&] { w.emulator.SetAway(false); }),
                 [&, round] { return w.emulator.Connections() >= 1 + round && w.dlg->Reader().LinkUp(); },
                 // The read-back's progress dialog comes up over the dialog...
                 WaitFor([&] {
                     if (OtherVisibleDialogs(hwnd).size() < 2) return false;
                     ++progressShown;
                     return true;
                 }, 3000),
                 // ...and goes once the processor has been read back.
                 [&] {
                     return !w.dlg->Reader().WatchdogRunning() &&
                            OtherVisibleDialogs(hwnd) == std::vector<HWND>{dialog};
                 },
                 // Activation settles through the window manager's queue.
                 WaitFor([&] { return ::GetActiveWindow() == dialog; }, 2000),
                 Do([&] {
                     activeAfter += ::GetActiveWindow() == dialog;
                     aboveAfter += Above(dialog, hwnd);
                 })});
        }
        add({Do([&] {
                 RECT close{};
                 ::GetWindowRect(::GetDlgItem(dialog, IDCANCEL), &close);
                 const int x = (close.left + close.right) / 2, y = (close.top + close.bottom) / 2;
                 clickStarted = StartXdotool(L"mousemove --sync " + std::to_wstring(x) + L" " + std::to_wstring(y) +
                                             L" click 1");
             }),
             WaitFor([&] { return !::IsWindowVisible(dialog); }, 5000),
             Do([&] {
                 closedByClick = !::IsWindowVisible(dialog);
                 // One the click did not reach is closed as the program
                 // would be left: by its own cancel.
                 if (!closedByClick) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
             }),
             [&] { return !::IsWindowVisible(dialog); },
             Do([&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); })});
        // A dialog that cannot be reached is closed by its own IDCANCEL, so
        // that a failing case still ends.
        UiScript script(&hwnd, std::move(steps), 60000, [&] {
            if (dialog && ::IsWindow(dialog)) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        w.dlg->DoModal();

        REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
        CHECK(progressShown == RECONNECTS);
        CHECK(activeAfter == RECONNECTS);
        CHECK(aboveAfter == RECONNECTS);
        CHECK(clickStarted);
        CHECK(closedByClick);
    }
}
