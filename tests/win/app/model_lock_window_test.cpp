// The main window's handlers and entry boxes share one lock with the link's
// reply threads: while another thread holds the model's lock, a typed value
// that the window commits waits for it, and lands once it is let go.
#include <doctest/doctest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/kestradlg.h"
#include "app/messages.h"
#include "connected_window.h"
#include "model/model.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"

using kestra::test::ConnectedWindow;
using kestra::test::Do;
using kestra::test::UiScript;
using kestra::test::WaitFor;
namespace res = kestra::res;

namespace {

// Set when the window's thread takes the marker posted after an action: it
// has then finished the action.
std::atomic<bool> g_markerTaken{false};
const UINT MARKER = ::RegisterWindowMessageW(L"kestra-test-after-action");

LRESULT CALLBACK WatchMarker(int code, WPARAM removed, LPARAM message)
{
    const auto* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == MARKER)
        g_markerTaken = true;
    return ::CallNextHookEx(nullptr, code, removed, message);
}

struct Case {
    const char* name;
    int box;                 // the box the user types into
    const wchar_t* text;
    // Posts what makes the window commit the text.
    std::function<void(HWND window, HWND box)> commit;
    // The value the commit stores, read from the model.
    std::function<int(const kestra::Model&)> value;
    int expected;
};

void PostKillFocus(HWND window, HWND box, int id)
{
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(box));
}

}  // namespace

TEST_CASE("a commit waits while another thread holds the model's lock, then lands")
{
    const int CH1_DELAY = res::DELAY_EDIT_IDS[0], CH2_DELAY = res::DELAY_EDIT_IDS[1];
    const int CH1_LEVEL = res::GAIN_EDIT_IDS[0];
    const Case cases[] = {
        {"Enter in a delay box (the box's own rules)", CH1_DELAY, L"1",
         [](HWND, HWND box) {
             ::PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
             ::PostMessageW(box, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
         },
         [](const kestra::Model& m) { return m.delay[0].GetValue(); }, 48},
        {"a level commit", CH1_LEVEL, L"-12.5",
         [](HWND window, HWND) { ::PostMessageW(window, kestra::WM_LEVEL_COMMIT, 0, 0); },
         [](const kestra::Model& m) { return m.channelGain[0]; }, 125},
        {"the master box left", IDC_MASTER_EDIT, L"-5",
         [](HWND window, HWND box) { PostKillFocus(window, box, IDC_MASTER_EDIT); },
         [](const kestra::Model& m) { return m.masterVolume; }, 5},
        {"a delay box left", CH2_DELAY, L"2",
         [CH2_DELAY](HWND window, HWND box) { PostKillFocus(window, box, CH2_DELAY); },
         [](const kestra::Model& m) { return m.delay[1].GetValue(); }, 96},
    };

    ConnectedWindow w;
    REQUIRE(w.prepared);
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, &WatchMarker, nullptr, ::GetCurrentThreadId());
    REQUIRE(hook != nullptr);

    struct Seen {
        bool held = false;
        bool markerWhileHeld = true;
        int valueWhileHeld = -1;
        int after = -1;
    };
    std::vector<Seen> seen(std::size(cases));
    std::thread holder;
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};

    std::vector<UiScript::Step> steps = w.UntilReadBack();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Seen& s = seen[i];
        steps.push_back(Do([&, i] {
            // The lock is taken while this thread stands still, so that the
            // first thing it meets afterwards is the commit, not a timer.
            g_markerTaken = false;
            holding = false;
            released = false;
            holder = std::thread([&] {
                std::lock_guard lock(w.dlg->Link().ModelMutex());
                holding = true;
                // Long enough for the window's thread to run the commit and
                // take the marker, were it not held up.
                for (int waited = 0; waited < 1500 && !g_markerTaken; waited += 10) ::Sleep(10);
                s.markerWhileHeld = g_markerTaken;
                s.valueWhileHeld = c.value(kestra::g_model);
                released = true;
            });
            for (int waited = 0; waited < 10000 && !holding; waited += 1) ::Sleep(1);
            s.held = holding;
            HWND box = ::GetDlgItem(w.hwnd, c.box);
            ::SetWindowTextW(box, c.text);
            c.commit(w.hwnd, box);
            ::PostMessageW(w.hwnd, MARKER, 0, 0);
        }));
        steps.push_back(WaitFor([&] { return released.load() && g_markerTaken.load(); }, 20000));
        steps.push_back(Do([&, i] {
            holder.join();
            std::lock_guard lock(w.dlg->Link().ModelMutex());
            seen[i].after = cases[i].value(kestra::g_model);
        }));
    }
    steps.push_back(Do([&] { ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0); }));
    UiScript script(&w.hwnd, steps, 120000);
    w.dlg->DoModal();
    ::UnhookWindowsHookEx(hook);
    if (holder.joinable()) holder.join();
    CHECK_FALSE(script.TimedOut());

    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = cases[i].name;
        CAPTURE(name);
        REQUIRE_MESSAGE(seen[i].held, "waited for the other thread to hold the model's lock");
        CHECK_FALSE_MESSAGE(seen[i].markerWhileHeld, "the window's thread went past the commit while the lock was held");
        CHECK(seen[i].valueWhileHeld != cases[i].expected);
        CHECK(seen[i].after == cases[i].expected);
    }
}
