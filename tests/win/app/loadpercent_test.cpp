// The progress dialog follows a count it does not own and closes at 1000.
#include <doctest/doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>

#include "app/loadpercent.h"
#include "app_fixture.h"
#include "res/resource.h"
#include "ui_script.h"

using kestra::CLoadPercent;
using kestra::test::Pause;
using kestra::test::UiScript;

namespace {
int BarPos(HWND dialog) { return static_cast<int>(::SendDlgItemMessageW(dialog, IDC_LOAD_PROGRESS, PBM_GETPOS, 0, 0)); }
// Posted to the focused control, or to the dialog when nothing has focus, so the dialog's own
// message loop handles them. The key-up lParam sets the previous-state and transition bits.
void Key(HWND dialog, WPARAM key)
{
    HWND target = ::GetFocus() ? ::GetFocus() : dialog;
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}
}  // namespace

TEST_CASE("the progress dialog shows the count, ignores Enter and Esc, and closes at 1000")
{
    kestra::test::PrepareProcess();
    // Owned by the test. The dialog only reads it on its tick, so each write here moves the bar.
    std::atomic<uint64_t> count{0};
    CLoadPercent dialog(count);
    HWND hwnd = nullptr;
    int emptyPos = -1, nearlyPos = -1;
    bool openAfterKeys = false, openAt999 = false;
    // If the steps time out, the last argument sets the count to 1000, so DoModal still returns.
    UiScript script(&hwnd, {
        [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        Pause(120),
        [&] { emptyPos = BarPos(hwnd); Key(hwnd, VK_RETURN); Key(hwnd, VK_ESCAPE); return true; },
        Pause(150),
        [&] {
            openAfterKeys = ::IsWindow(hwnd) && ::IsWindowVisible(hwnd);
            // One below the closing value, so the dialog must still be open with its bar at 999.
            count = 999;
            return true;
        },
        Pause(150),
        [&] { nearlyPos = BarPos(hwnd); openAt999 = ::IsWindowVisible(hwnd); count = 1000; return true; },
    }, 5000, [&] { count = 1000; });
    const auto started = ::GetTickCount();
    const INT_PTR result = dialog.DoModal();
    const auto closedAfter = ::GetTickCount() - started;

    CHECK_FALSE(script.TimedOut());
    CHECK(result == 1);
    CHECK(emptyPos == 1);  // the range starts at 1: a count of 0 is an empty bar
    CHECK(openAfterKeys);
    CHECK(openAt999);
    CHECK(nearlyPos == 999);
    CHECK(closedAfter < 2000);
}

TEST_CASE("a count already done, or with its high half set, closes the dialog at the first tick")
{
    kestra::test::PrepareProcess();
    // 1 << 32 has a low half of 0, so its closing shows that the high half of the count is not
    // dropped.
    for (uint64_t value : {uint64_t{1000}, uint64_t{1234}, uint64_t{1} << 32}) {
        CAPTURE(value);
        std::atomic<uint64_t> count{value};
        CLoadPercent dialog(count);
        HWND hwnd = nullptr;
        // The step never returns true and only records the window. If the dialog is still open
        // after 3000 ms, the timeout sets 1000 and TimedOut reports the failure.
        UiScript guard(&hwnd, {[&] { hwnd = dialog.GetSafeHwnd(); return false; }}, 3000, [&] { count = 1000; });
        CHECK(dialog.DoModal() == 1);
        CHECK_FALSE(guard.TimedOut());
    }
}
