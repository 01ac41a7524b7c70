// The GDI objects of the process stay flat over minutes of status ticks and
// repaints of the main window; the counter itself is checked first.
#include <doctest/doctest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "app/kestradlg.h"
#include "app_fixture.h"
#include "gdi_count.h"
#include "link/hid_fake.h"
#include "link/timers_ui.h"
#include "ui_script.h"

using kestra::CKestraDlg;
using kestra::test::GdiObjectCount;
using kestra::test::UiScript;

TEST_CASE("The GDI counter sees objects come and go")
{
    const int before = GdiObjectCount();
    REQUIRE(before > 0);
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 50; ++i)
        brushes.push_back(::CreateSolidBrush(RGB(i, 0, 0)));
    CHECK(GdiObjectCount() == before + 50);
    for (HBRUSH b : brushes)
        ::DeleteObject(b);
    CHECK(GdiObjectCount() == before);
}

TEST_CASE("Status ticks and repaints leave the GDI object count of the process flat")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(kestra::test::DeadPort(), hid));
    HWND hwnd = nullptr;
    int settled = 0, after = 0;
    // 600 status ticks stand for three minutes of the 300 ms timer; every
    // tenth one the whole window repaints with every button and indicator.
    const auto round = [&] {
        for (int i = 0; i < 60; ++i)
            ::SendMessageW(hwnd, WM_TIMER, kestra::TIMER_STATUS, 0);
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    };
    std::vector<UiScript::Step> steps = {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            round();  // first loads (fonts, cached pictures) happen here
            round();
            settled = GdiObjectCount();
            return true;
        },
    };
    for (int r = 0; r < 10; ++r)
        steps.push_back([&] { round(); return true; });
    steps.push_back([&] {
        after = GdiObjectCount();
        ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return true;
    });
    UiScript script(&hwnd, steps, 120000);
    dlg->DoModal();
    CHECK_FALSE(script.TimedOut());
    CHECK(settled > 0);
    CHECK(after == settled);
}
