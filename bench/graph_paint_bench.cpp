// One paint of the response graph's display list with all sixteen curves
// shown, a band and its Q handles selected, at 96 and 192 dpi, and the
// curves of that list stroked into a bitmap's pixels: median and 99th
// percentile over many paints.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "graph/curve_raster.h"
#include "graph/response_graph.h"
#include "busy_graph_model.h"

using namespace kestra;

namespace {

void Run(const char* name, int width, int height, int dpi) {
    auto m = bench::BusyGraphModel();
    Spectrum graph(*m);
    graph.SetScreenDpi(dpi);
    const GraphRect client{0, 0, width, height};
    RefreshGraph(graph, *m, client, 1, false);
    graph.SelectBand(12);
    DisplayList list;
    graph.Paint(list, client);  // lists grow once

    constexpr int paints = 3000;
    std::vector<double> us(paints);
    for (int i = 0; i < paints; ++i) {
        const auto start = std::chrono::steady_clock::now();
        graph.Paint(list, client);
        us[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    std::sort(us.begin(), us.end());
    std::printf("%-28s %5zu steps %6zu points  median %8.1f us  p99 %8.1f us\n", name, list.steps.size(),
                list.points.size(), us[paints / 2], us[paints * 99 / 100]);

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0x1A1818);
    CurveRaster raster;
    constexpr int strokes = 300;
    std::vector<double> rs(strokes);
    for (int i = 0; i < strokes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        raster.StrokeCurves({pixels.data(), width, height}, list);
        rs[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    std::sort(rs.begin(), rs.end());
    std::printf("%-28s curves stroked into pixels   median %8.1f us  p99 %8.1f us\n", "", rs[strokes / 2],
                rs[strokes * 99 / 100]);
}

}  // namespace

int main() {
    std::puts("Response graph paint, display list only, 16 curves:");
    Run("1100 x 150 at 96 dpi", 1100, 150, 96);
    Run("1900 x 300 at 192 dpi", 1900, 300, 192);
    return 0;
}
