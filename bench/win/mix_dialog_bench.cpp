// Opening the input mix-level dialog with 16 outputs at 96 and 192 dpi: from
// the constructor to the first moment the thread is idle with the dialog on
// screen and painted (320 boxes and sliders laid out and skinned, the
// thumbs' windows made). Median and slowest of several openings.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/app_globals.h"
#include "app/kestra.h"
#include "model/model.h"
#include "routing/win/dialogchinputvol.h"
#include "view/layout.h"

using namespace kestra;

namespace {

CDialogChInputVol* g_open = nullptr;
std::chrono::steady_clock::time_point g_start;
double g_ms = 0;

void CALLBACK WhenIdle(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!g_open || !g_open->GetSafeHwnd() || !::IsWindowVisible(g_open->GetSafeHwnd())) return;
    ::UpdateWindow(g_open->GetSafeHwnd());
    g_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
    ::KillTimer(nullptr, id);
    ::PostMessageW(g_open->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
}

void Run(int dpi)
{
    g_dpiX = dpi;
    g_dialogTitleHeight = DialogTitleHeight(dpi);
    CString names[CHANNEL_COUNT];
    for (int o = 0; o < CHANNEL_COUNT; ++o) names[o].Format(L"CH%d", o + 1);
    constexpr int openings = 9;
    std::vector<double> ms;
    for (int i = 0; i < openings; ++i) {
        g_start = std::chrono::steady_clock::now();
        CDialogChInputVol dialog(names);
        g_open = &dialog;
        ::SetTimer(nullptr, 0, 1, WhenIdle);
        dialog.DoModal();
        g_open = nullptr;
        ms.push_back(g_ms);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("16 outputs at %3d dpi: median %7.1f ms  slowest %7.1f ms  (%d openings)\n", dpi, ms[openings / 2],
                ms.back(), openings);
}

}  // namespace

int main()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    ApplyUiLanguage(2052, false);
    g_model.deviceType = DEVICE_16CH;
    g_model.inputSource = 1;
    std::puts("Input mix-level dialog, opening:");
    Run(96);
    Run(192);
    return 0;
}
