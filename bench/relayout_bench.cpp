// Time of one full relayout of the main window (skin, every control group,
// what is shown, routing label texts) at 96 and 192 dpi, under the Windows
// build. Prints the median and the slowest of a run of relayouts, each once
// for the same device type again and once switching between 16 and 8 outputs,
// and the same with the repaint it causes.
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
    constexpr int ROUNDS = 15;
    kestra::test::FreshModel();
    kestra::g_model.deviceType = kestra::DEVICE_16CH;
    kestra::FakeHidTransport hid;
    kestra::KestraDlgOptions options = kestra::test::OptionsFor(kestra::test::DeadPort(), hid);
    options.screenDpi = dpi;
    auto dlg = std::make_unique<kestra::CKestraDlg>(nullptr, options);
    CWinApp app;
    app.m_pMainWnd = dlg.get();
    HWND hwnd = nullptr;
    std::vector<double> same, switching, samePainted, switchingPainted;
    kestra::test::UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            LARGE_INTEGER f, a, b, c;
            ::QueryPerformanceFrequency(&f);
            for (int i = 0; i < 2 * ROUNDS; ++i) {
                const bool change = i % 2 == 1;
                if (change) {
                    std::lock_guard lock(dlg->Link().ModelMutex());
                    kestra::g_model.deviceType =
                        kestra::g_model.deviceType == kestra::DEVICE_16CH ? kestra::DEVICE_8CH : kestra::DEVICE_16CH;
                }
                ::QueryPerformanceCounter(&a);
                dlg->RelayoutAll();
                ::QueryPerformanceCounter(&b);
                ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                ::QueryPerformanceCounter(&c);
                (change ? switching : same).push_back(Ms(a, b, f));
                (change ? switchingPainted : samePainted).push_back(Ms(a, c, f));
            }
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 120000);
    const INT_PTR result = dlg->DoModal();
    app.m_pMainWnd = nullptr;
    if (same.empty())
        std::printf("the window did not run (%d, error %lu)\n", static_cast<int>(result), ::GetLastError());
    const Figures s = Summary(same), t = Summary(switching), sp = Summary(samePainted), tp = Summary(switchingPainted);
    std::printf("%3d dpi  RelayoutAll, same type:     median %7.2f ms, slowest %7.2f ms; with its repaint %7.2f / %7.2f ms\n",
                dpi, s.median, s.slowest, sp.median, sp.slowest);
    std::printf("%3d dpi  RelayoutAll, 16 <-> 8 outputs: median %7.2f ms, slowest %7.2f ms; with its repaint %7.2f / %7.2f ms\n",
                dpi, t.median, t.slowest, tp.median, tp.slowest);
}

}  // namespace

int main()
{
    kestra::test::PrepareProcess();
    std::printf("Main window relayout (%d rounds each, wine64)\n", 15);
    Run(96);
    Run(192);
    return 0;
}
