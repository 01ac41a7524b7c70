// One paint of the response graph control with all sixteen curves shown and
// a band selected, at 96 and 192 dpi: core list, GDI and GDI+ into the
// memory bitmap and the BitBlt, timed as a synchronous repaint. Median and
// 99th percentile.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "graph/win/response_graph_wnd.h"
#include "../busy_graph_model.h"

using namespace kestra;

namespace {

void Run(const char* name, int width, int height, int dpi) {
    auto m = bench::BusyGraphModel();

    HWND window = ::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE | SS_NOTIFY, 0, 0, width, height,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    CSpectrum graph(*m);
    graph.SubclassWindow(window);
    graph.SetScreenDpi(dpi);
    RefreshGraph(graph, *m, graph.ClientRect(), 1, false);
    graph.SelectBand(12);
    graph.UpdateWindow();

    constexpr int paints = 400;
    std::vector<double> us(paints);
    for (int i = 0; i < paints; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ::GdiFlush();
        us[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    std::sort(us.begin(), us.end());
    std::printf("%-24s paints %4d  median %8.1f us  p99 %8.1f us\n", name, graph.PaintCount(), us[paints / 2],
                us[paints * 99 / 100]);
    graph.DestroyWindow();
}

}  // namespace

int main() {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    std::puts("Response graph control, one paint with 16 curves:");
    Run("1100 x 150 at 96 dpi", 1100, 150, 96);
    Run("1900 x 300 at 192 dpi", 1900, 300, 192);
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
