// Time of one full relayout of the main window (skin, every control group,
// what is shown, routing label texts) at 96 and 192 dpi, under the Windows
// build. Prints the median and the slowest of a run of relayouts for each of
// four cases (16 outputs again, 8 outputs again, 8 -> 16, 16 -> 8), and the
// same with the repaint it causes. A connection's identification of a
// 16-output processor lays the window out as "8 -> 16" does: it moves and
// shows the controls, then repaints them all.
#include "figures.h"
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "framework/app.h"
#include "app_fixture.h"
#include "link/hid_fake.h"
#include "ui_script.h"

namespace {

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f)
{
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

using kestra::bench::Figures;
using kestra::bench::Summary;

void Run(int dpi)
{
    constexpr int ROUNDS = 8;
    kestra::test::FreshModel();
    kestra::g_model.deviceType = kestra::DEVICE_16CH;
    kestra::FakeHidTransport hid;
    kestra::KestraDlgOptions options = kestra::test::OptionsFor(kestra::test::DeadPort(), hid);
    options.screenDpi = dpi;
    auto dlg = std::make_unique<kestra::CKestraDlg>(nullptr, options);
    CWinApp app;
    app.m_pMainWnd = dlg.get();
    HWND hwnd = nullptr;
    // By case: 16 again, 8 again, to 16, to 8.
    constexpr const char* CASES[] = {"16 outputs again", "8 outputs again ", "8 -> 16 outputs ", "16 -> 8 outputs "};
    std::vector<double> laidOut[4], painted[4];
    kestra::test::UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            LARGE_INTEGER f;
            ::QueryPerformanceFrequency(&f);
            // 16 again, to 8, 8 again, to 16: each case once a round.
            for (int i = 0; i < 4 * ROUNDS; ++i) {
                const bool change = i % 2 == 1;
                int to16 = 0;
                {
                    std::lock_guard lock(dlg->Link().ModelMutex());
                    if (change)
                        kestra::g_model.deviceType =
                            kestra::g_model.deviceType == kestra::DEVICE_16CH ? kestra::DEVICE_8CH : kestra::DEVICE_16CH;
                    to16 = kestra::g_model.deviceType == kestra::DEVICE_16CH;
                }
                const int k = change ? (to16 ? 2 : 3) : (to16 ? 0 : 1);
                LARGE_INTEGER a, b, c;
                ::QueryPerformanceCounter(&a);
                dlg->RelayoutAll();
                ::QueryPerformanceCounter(&b);
                ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                ::QueryPerformanceCounter(&c);
                laidOut[k].push_back(Ms(a, b, f));
                painted[k].push_back(Ms(a, c, f));
            }
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 120000);
    const INT_PTR result = dlg->DoModal();
    app.m_pMainWnd = nullptr;
    if (laidOut[0].empty())
        std::printf("the window did not run (%d, error %lu)\n", static_cast<int>(result), ::GetLastError());
    for (int k = 0; k < 4; ++k) {
        const Figures l = Summary(laidOut[k]), p = Summary(painted[k]);
        std::printf("%3d dpi  RelayoutAll, %s: median %7.2f ms, slowest %7.2f ms; with its repaint %7.2f / %7.2f ms\n",
                    dpi, CASES[k], l.median, l.slowest, p.median, p.slowest);
    }
}

}  // namespace

int main()
{
    kestra::test::PrepareProcess();
    std::printf("Main window relayout (%d rounds of each case, wine64)\n", 8);
    Run(96);
    Run(192);
    return 0;
}
