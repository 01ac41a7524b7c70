// The level boxes that dialogs still to come will host (a mix cell, the
// Setup dialog's two boxes) and a main-window level box, each in a host
// window that records the messages they send.
#include <doctest/doctest.h>

#include <windows.h>

#include <vector>

#include "app_fixture.h"
#include "controls/entry_box.h"
#include "framework/app.h"
#include "model/keys.h"

namespace {

// One message a box sent its host; the defaulted equality lets a whole expected sequence be
// compared in one CHECK.
struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent&) const = default;
};

// Stands in for the dialogs and the main window: it keeps every message in the WM_USER range in
// order and answers it with 0, so none goes on to the default handling. All other messages take
// the normal CWnd path.
class RecordingHost : public CWnd {
public:
    std::vector<Sent> sent;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range covers every message checked below: FOCUS (WM_USER+100), STEP (+104), COMMIT
        // (+105), SECONDS_STEP (+121) and SECONDS_COMMIT (+122).
        if (message >= WM_USER && message < WM_USER + 0x100) {
            sent.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Ids 101 to 105 place the edits 70 px apart at x = 10 + (id - 101) * 70; for example, OTHER sits
// at x = 290. OTHER is never subclassed and only takes the focus away, so a focus loss can be
// checked.
constexpr int MIX_CELL = 101, CH7 = 102, HIGH_MIX = 103, SECONDS = 104, OTHER = 105;

// Runs the posted messages as a modal loop would: pre-translation first.
void Pump(HWND host)
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A true result means some window's pre-translation swallowed the message before dispatch,
        // which the test title forbids.
        if (CWnd::WalkPreTranslateTree(host, &msg)) FAIL("a box consumed a message");
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace

TEST_CASE("level boxes report to their host and never consume a key")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    RecordingHost host;
    REQUIRE(host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200,
                          nullptr, nullptr));
    for (int id : {MIX_CELL, CH7, HIGH_MIX, SECONDS, OTHER})
        ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_CENTER | ES_AUTOHSCROLL, 10 + (id - 101) * 70, 10, 60,
                          20, host.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    CEditGain cell, ch7;
    CEditVol highMix;
    CNewEdit seconds;
    REQUIRE(cell.SubclassDlgItem(MIX_CELL, &host));
    REQUIRE(ch7.SubclassDlgItem(CH7, &host));
    REQUIRE(highMix.SubclassDlgItem(HIGH_MIX, &host));
    REQUIRE(seconds.SubclassDlgItem(SECONDS, &host));
    // The box's two values come back unchanged as wParam and lParam of its STEP and COMMIT
    // messages.
    cell.SetChannel(4, 0x40);  // AUX1 in CH5
    ch7.SetChannel(6, 0);
    // A channel level box reports to the main window.
    CWinApp app;
    // Boxes that report to the main window therefore land in the same record as boxes that report
    // to their parent.
    app.m_pMainWnd = &host;

    // Each message is pumped as soon as it is posted, so it is fully handled, pre-translation
    // included, before the next one is posted.
    auto post = [&](CWnd& box, UINT message, WPARAM w, LPARAM l = 0) {
        ::PostMessageW(box.m_hWnd, message, w, l);
        Pump(host.m_hWnd);
    };
    auto key = [&](CWnd& box, WPARAM k) {
        post(box, WM_KEYDOWN, k, 1);
        // 0xC0000001 sets the previous-state and transition bits that a real key release carries,
        // with a repeat count of 1.
        post(box, WM_KEYUP, k, static_cast<LPARAM>(0xC0000001u));
    };
    // Swapping empties the record, so each CHECK sees only what was sent since the last take.
    auto take = [&] {
        std::vector<Sent> out;
        out.swap(host.sent);
        return out;
    };
    const UINT STEP = WM_USER + 104, COMMIT = WM_USER + 105, FOCUS = WM_USER + 100;
    const UINT SECONDS_STEP = WM_USER + 121, SECONDS_COMMIT = WM_USER + 122;

    // doctest runs the whole test case again for each SUBCASE, so every subcase starts with fresh
    // boxes, host and model.
    SUBCASE("a mix cell")
    {
        cell.SetFocus();
        key(cell, VK_DOWN);
        CHECK(take() == std::vector<Sent>{{STEP, 4, 0x40}});
        CHECK(kestra::g_model.mixLevel[4][8] == 1);
        key(cell, VK_RETURN);
        CHECK(take() == std::vector<Sent>{{COMMIT, 4, 0x40}});
        key(cell, VK_NEXT);
        key(cell, VK_RIGHT);
        CHECK(take() == std::vector<Sent>{{FOCUS, VK_NEXT, 0}, {FOCUS, VK_RIGHT, 0}});
        // With the box still empty, the wheel sends nothing. Once the box holds "-1dB", a notch
        // sends a STEP and leaves all four characters selected (0 to 4).
        post(cell, WM_MOUSEWHEEL, MAKEWPARAM(0, 240));
        CHECK(take().empty());
        cell.SetWindowText(L"-1dB");
        post(cell, WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
        CHECK(take() == std::vector<Sent>{{STEP, 4, 0x40}});
        DWORD start = 1, end = 0;
        cell.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        CHECK(start == 0);
        CHECK(end == 4);
        ::SetFocus(::GetDlgItem(host.m_hWnd, OTHER));
        Pump(host.m_hWnd);
        CHECK(take() == std::vector<Sent>{{COMMIT, 4, 0x40}});
    }
    SUBCASE("a channel level box at 0 dB")
    {
        ch7.SetFocus();
        // From 0 dB, Up sends nothing, and Page Down on this box sends no FOCUS, unlike on the mix
        // cell; only the Down step is reported.
        key(ch7, VK_UP);
        CHECK(take().empty());
        key(ch7, VK_DOWN);
        key(ch7, VK_NEXT);
        CHECK(take() == std::vector<Sent>{{STEP, 6, 0}});
        ::SetFocus(::GetDlgItem(host.m_hWnd, OTHER));
        Pump(host.m_hWnd);
        CHECK(take().empty());  // the main window commits it on its own notification
    }
    SUBCASE("the Setup dialog's boxes forward their keys; Enter and leaving both commit")
    {
        highMix.SetFocus();
        key(highMix, VK_UP);
        post(highMix, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
        key(highMix, VK_RETURN);
        key(highMix, VK_RIGHT);
        ::SetFocus(::GetDlgItem(host.m_hWnd, OTHER));
        Pump(host.m_hWnd);
        // Up and a negative wheel notch come out as STEPs carrying VK_UP and VK_DOWN; Right sends
        // nothing; Enter and the focus loss each send a COMMIT.
        CHECK(take() == std::vector<Sent>{{STEP, VK_UP, 0}, {STEP, VK_DOWN, 0}, {COMMIT, 0, 0}, {COMMIT, 0, 0}});

        seconds.SetFocus();
        key(seconds, VK_DOWN);
        post(seconds, WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
        key(seconds, VK_RETURN);
        post(seconds, kestra::MSG_EDIT_FOCUS, 0, 0);  // no focus request in their maps
        ::SetFocus(::GetDlgItem(host.m_hWnd, OTHER));
        Pump(host.m_hWnd);
        CHECK(take() == std::vector<Sent>{{SECONDS_STEP, VK_DOWN, 0}, {SECONDS_STEP, VK_UP, 0},
                                         {SECONDS_COMMIT, 0, 0}, {SECONDS_COMMIT, 0, 0}});
    }
    // The app is detached before the host is destroyed, so it never points at a dead window.
    app.m_pMainWnd = nullptr;
    host.DestroyWindow();
}
