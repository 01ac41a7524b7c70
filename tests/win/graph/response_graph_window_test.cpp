// The response graph control under Wine: it paints what the core lists,
// follows posted mouse messages and real pointer input, and keeps its drag
// hook only while a drag runs. Curve pixels are never compared (Wine's GDI+
// draws them without smoothing); the core's curve data is tested natively.
#include <doctest/doctest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/framework.h"
#include "graph/win/drag_hook.h"
#include "graph/win/response_graph_wnd.h"
#include "model/defaults.h"
#include "window_pixels.h"

namespace kestra {

namespace {

constexpr int IDD_GRAPH_HOST = 9100;
constexpr int IDC_SPECTRUM = 1233;

struct GdiplusSession {
    ULONG_PTR token = 0;
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token); }
} g_gdiplus;

void Pump() {
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    }
}

HHOOK WINAPI RefuseHook(int, HOOKPROC, HINSTANCE, DWORD) { return nullptr; }

class Host : public CDialogEx {
public:
    Host() : CDialogEx(IDD_GRAPH_HOST) { ResetAllParameters(*model); }
    ~Host() override {
        if (GetSafeHwnd()) DestroyWindow();
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_SPECTRUM, spectrum); }

    std::unique_ptr<Model> model = std::make_unique<Model>();
    CSpectrum spectrum{*model};
};

// The graph 1100 x 150 at 96 dpi, handed the model, painted; every list it
// runs is kept.
struct Graph {
    Host host;
    std::vector<DrawStep> lastSteps;
    std::vector<Argb> lastCurves;

    Graph() {
        REQUIRE(host.Create(IDD_GRAPH_HOST));
        ::SetWindowPos(host.spectrum, nullptr, 0, 0, 1100, 150, SWP_NOZORDER);
        ::SetWindowPos(host, nullptr, 0, 0, 1100, 150, SWP_NOZORDER);
        host.spectrum.SetPaintRecorder([this](const DisplayList& list) {
            lastSteps = list.steps;
            lastCurves.clear();
            for (const DrawStep& s : list.steps)
                if (s.kind == Draw::Curve) lastCurves.push_back(s.colour);
        });
        Refresh();
    }
    Spectrum& core() { return host.spectrum.Core(); }
    // The control at another DPI and size, handed the model again.
    void At(int dpi, int width, int height) {
        core().SetScreenDpi(dpi);
        ::SetWindowPos(host, nullptr, 0, 0, width, height, SWP_NOZORDER);
        ::SetWindowPos(host.spectrum, nullptr, 0, 0, width, height, SWP_NOZORDER);
        Refresh();
    }
    void Refresh(bool redraw = true) {
        RefreshGraph(core(), *host.model, host.spectrum.ClientRect(), 1, redraw);
        Pump();
    }
    void Post(UINT message, int x, int y) {
        ::PostMessageW(host.spectrum, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                       MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        Pump();
    }
    const DrawStep* Text(const char* text) const {
        for (const DrawStep& s : lastSteps)
            if (s.kind == Draw::Text && std::strcmp(s.text, text) == 0) return &s;
        return nullptr;
    }
};

}  // namespace

TEST_CASE("the control paints the background and grid the core lists") {
    Graph g;
    REQUIRE(g.host.spectrum.PaintCount() > 0);
    const test::ClientPixels p = test::CaptureClient(g.host.spectrum);
    REQUIRE(p.width == 1100);
    CHECK(p.At(3, 3) == RGB(26, 24, 24));
    CHECK(p.At(1090, 140) == RGB(26, 24, 24));
    CHECK(p.At(83, 40) == RGB(44, 99, 56));    // left edge
    CHECK(p.At(1037, 100) == RGB(44, 99, 56)); // right edge, 20 kHz
    CHECK(p.At(300, 12) == RGB(44, 99, 56));   // +15 dB line
    CHECK(p.At(300, 126) == RGB(44, 99, 56));  // bottom edge
    p.SavePng("graph_96dpi.png");
}

TEST_CASE("pictures of a busy graph at 96 and 192 dpi, for the eye") {
    struct Case { int dpi, width, height; const char* file; };
    for (const Case c : {Case{96, 1100, 150, "graph_busy_96dpi.png"}, Case{192, 1900, 300, "graph_busy_192dpi.png"}}) {
        Graph g;
        Model& m = *g.host.model;
        m.eqGain[0][8] = 60, m.eqGain[0][17] = 120, m.eqGain[0][24] = 230, m.eqQ[0][24] = 1.2;
        m.hpfFreq[0] = 60, m.hpfSlope[0] = 3, m.lpfFreq[0] = 12000, m.lpfSlope[0] = 1, m.lpfType[0] = FILTER_BESSEL;
        m.eqGain[2][12] = 40, m.eqQ[2][12] = 0.5, m.hpfFreq[2] = 200, m.hpfSlope[2] = 5;
        m.overlayMask = 0x0004;
        g.core().SetScreenDpi(c.dpi);
        ::SetWindowPos(g.host, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER);
        ::SetWindowPos(g.host.spectrum, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER);
        g.Refresh();
        g.core().SelectBand(17);
        Pump();
        const test::ClientPixels p = test::CaptureClient(g.host.spectrum);
        CHECK(p.At(3, 3) == RGB(26, 24, 24));
        p.SavePng(c.file);
    }
}

TEST_CASE("posted mouse messages highlight and drag as the core says, and the hook lives for the drag") {
    Graph g;
    g.Post(WM_MOUSEMOVE, 623, 69);
    CHECK(g.core().State().m_hoverBand == 17);
    const DrawStep* lit = g.Text("18");
    REQUIRE(lit);
    CHECK(lit->colour == Rgb(240, 240, 240));
    CHECK(g.Text("F:1000 Q:4.32 G:0.0"));

    g.Post(WM_LBUTTONDOWN, 623, 69);
    CHECK(g_mouseHook != nullptr);
    CHECK(g_mouseHookWnd == g.host.spectrum.GetSafeHwnd());
    CHECK(g_mouseHookRect.left == 83);
    CHECK(g_mouseHookRect.bottom == 126);
    g.Post(WM_MOUSEMOVE, 623, 50);
    CHECK(g.core().BandGains()[17] == 5.0);
    CHECK(g.core().BandFrequencies()[17] == 998);
    CHECK(g.Text("F:998 Q:4.32 G:5.0"));
    // A position above the control, as the hook posts it: negative y.
    g.Post(WM_MOUSEMOVE, 700, -30);
    CHECK(g.core().BandGains()[17] == 5.0);
    g.Post(WM_LBUTTONUP, 700, -30);
    CHECK(g_mouseHook == nullptr);
    CHECK(g.core().State().m_dragBand == -1);
}

TEST_CASE("the hook carries a drag past the control and ends it at a release outside") {
    Graph g;
    g.Post(WM_MOUSEMOVE, 623, 69);
    g.Post(WM_LBUTTONDOWN, 623, 69);
    REQUIRE(g_mouseHook != nullptr);
    // Real pointer input: Wine passes it through the low-level hook.
    POINT outside{1300, 31};
    ::ClientToScreen(g.host.spectrum, &outside);
    INPUT move{};
    move.type = INPUT_MOUSE;
    // Absolute input is scaled back to pixels by truncation, so round the
    // 0..65535 coordinate up: a rounded one lands a pixel short on screens
    // whose size does not divide 65536 evenly.
    auto toAbsolute = [](int pixel, int extent) { return (pixel * 65536 + extent - 1) / extent; };
    move.mi.dx = toAbsolute(outside.x, ::GetSystemMetrics(SM_CXSCREEN));
    move.mi.dy = toAbsolute(outside.y, ::GetSystemMetrics(SM_CYSCREEN));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &move, sizeof move);
    Pump();
    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &up, sizeof up);
    Pump();
    CHECK(g.core().BandGains()[17] == 10.0);
    CHECK(g.core().BandFrequencies()[17] == 1000);  // past the plot's edge the frequency stays
    CHECK(g.core().State().m_dragBand == -1);
    CHECK(g_mouseHook == nullptr);
}

TEST_CASE("a refused hook: the drag ends at a button-up over the control") {
    Graph g;
    SetDragHookInstaller(&RefuseHook);
    g.Post(WM_MOUSEMOVE, 623, 69);
    g.Post(WM_LBUTTONDOWN, 623, 69);
    CHECK(g_mouseHook == nullptr);
    CHECK(g.core().State().m_hookInstalled == 0);
    CHECK(g.core().State().m_dragBand == 17);
    g.Post(WM_MOUSEMOVE, 623, 31);
    CHECK(g.core().BandGains()[17] == 10.0);
    g.Post(WM_LBUTTONUP, 623, 31);
    CHECK(g.core().State().m_dragBand == -1);
    SetDragHookInstaller(nullptr);
}

TEST_CASE("closing mid-drag removes the hook") {
    auto g = std::make_unique<Graph>();
    g->Post(WM_MOUSEMOVE, 623, 69);
    g->Post(WM_LBUTTONDOWN, 623, 69);
    REQUIRE(g_mouseHook != nullptr);
    CHECK(RemoveDragHook(nullptr) == 0);
    CHECK(g_mouseHook != nullptr);
    CHECK(RemoveDragHook(g->host.spectrum) != 0);
    CHECK(g_mouseHook == nullptr);
    g->Post(WM_LBUTTONUP, 623, 69);
    // A control destroyed mid-drag lets go of its hook too.
    g->Post(WM_LBUTTONDOWN, 623, 69);
    REQUIRE(g_mouseHook != nullptr);
    g.reset();
    CHECK(g_mouseHook == nullptr);
}

TEST_CASE("the current channel's overlay bit adds no curve until another channel is current") {
    Graph g;
    g.host.model->overlayMask = 0x0001;
    g.Refresh();
    CHECK(g.lastCurves == std::vector<Argb>{Rgb(207, 196, 1)});
    g.host.model->currentChannel = 1;
    g.Refresh();
    CHECK(g.lastCurves == std::vector<Argb>{Rgb(207, 196, 1), Rgb(241, 130, 0)});
}

TEST_CASE("a refresh without redraw still repaints and clears the selection") {
    Graph g;
    g.core().SelectBand(5);
    Pump();
    CHECK(g.Text("F:63 Q:4.32 G:0.0"));
    const int paints = g.host.spectrum.PaintCount();
    g.Refresh(false);
    CHECK(g.host.spectrum.PaintCount() > paints);
    CHECK(g.core().State().m_selBand == -1);
    CHECK(g.Text("F:63 Q:4.32 G:0.0") == nullptr);
    for (const DrawStep& s : g.lastSteps) CHECK(s.kind != Draw::Polygon);
}

}  // namespace kestra

namespace kestra {

namespace {

constexpr int BLOCK = 8;

// The mean colour of a block of pixels, per channel.
std::array<int, 3> BlockMean(const test::ClientPixels& in, int bx, int by) {
    std::array<int, 3> sum{};
    for (int y = by * BLOCK; y < (by + 1) * BLOCK; ++y)
        for (int x = bx * BLOCK; x < (bx + 1) * BLOCK; ++x) {
            const COLORREF c = in.At(x, y);
            sum[0] += GetRValue(c), sum[1] += GetGValue(c), sum[2] += GetBValue(c);
        }
    return {sum[0] / (BLOCK * BLOCK), sum[1] / (BLOCK * BLOCK), sum[2] / (BLOCK * BLOCK)};
}

}  // namespace

// The curves stroked into the bitmap against the same list stroked with a
// GDI+ pen. Wine's pen draws without anti-aliasing and the curves cross each
// other everywhere, so single pixels may differ along every edge; what counts
// is where the colour lies. Tolerance: in every 8 x 8 block the mean of each
// colour channel is within 40 of the pen's, and within 2.5 on average over
// the picture (today about 30 and 1.9; the same curves one pixel lower
// already give 50-60 and 3.3-4.7).
TEST_CASE("curves stroked into the bitmap match the GDI+ pen's, 16 overlays and a dragged band, 96 and 192 dpi") {
    struct Case { int dpi, width, height; const char* before; const char* after; };
    for (const Case c : {Case{96, 1100, 150, "graph_pen_96dpi.png", "graph_raster_96dpi.png"},
                         Case{192, 1900, 300, "graph_pen_192dpi.png", "graph_raster_192dpi.png"}}) {
        CAPTURE(c.dpi);
        Graph g;
        Model& m = *g.host.model;
        for (int ch = 1; ch < CHANNEL_COUNT; ++ch) {
            for (int b = 0; b < BAND_COUNT; ++b) m.eqGain[ch][b] = 150 + ((b * 7 + ch * 13) % 61) - 30;
            m.hpfFreq[ch] = 40 + 10 * ch, m.hpfSlope[ch] = ch % 8;
            m.lpfFreq[ch] = 8000 + 500 * ch, m.lpfSlope[ch] = (ch + 3) % 8, m.lpfType[ch] = ch % 3;
        }
        m.overlayMask = 0xFFFF;
        g.core().SetScreenDpi(c.dpi);
        ::SetWindowPos(g.host, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER);
        ::SetWindowPos(g.host.spectrum, nullptr, 0, 0, c.width, c.height, SWP_NOZORDER);
        g.Refresh();
        const GraphPoint peak = g.core().Bezier().BandPoints(17).p[3];
        g.Post(WM_MOUSEMOVE, peak.x, peak.y);
        g.Post(WM_LBUTTONDOWN, peak.x, peak.y);
        g.Post(WM_MOUSEMOVE, peak.x + 15, peak.y - c.height / 6);
        REQUIRE(g.core().State().m_dragBand == 17);
        REQUIRE(g.lastCurves.size() >= 16);

        g.host.spectrum.StrokeCurvesWithGdiplus(true);
        const test::ClientPixels before = test::CaptureClient(g.host.spectrum);
        g.host.spectrum.StrokeCurvesWithGdiplus(false);
        const test::ClientPixels after = test::CaptureClient(g.host.spectrum);
        g.Post(WM_LBUTTONUP, peak.x + 15, peak.y - c.height / 6);
        before.SavePng(c.before);
        after.SavePng(c.after);
        REQUIRE(before.width == after.width);

        int worst = 0;
        long long total = 0;
        const int blocksX = before.width / BLOCK, blocksY = before.height / BLOCK;
        for (int by = 0; by < blocksY; ++by) {
            for (int bx = 0; bx < blocksX; ++bx) {
                const auto p = BlockMean(before, bx, by), q = BlockMean(after, bx, by);
                const int gap = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
                worst = std::max(worst, gap);
                total += gap;
            }
        }
        const double mean = static_cast<double>(total) / (blocksX * blocksY);
        MESSAGE(c.dpi << " dpi: largest block difference " << worst << ", mean " << mean);
        CHECK(worst <= 40);
        CHECK(mean <= 2.5);
    }
}

}  // namespace kestra

namespace kestra {

// The control keeps its bitmap, fonts and pens between paints and copies its
// background in while the background's steps stay the same. A DPI change at
// the same size must draw the new grid and fonts, and a repaint from the
// kept background must show what drawing it afresh shows.
TEST_CASE("a repaint after a DPI change at the same size shows what a freshly made bitmap shows") {
    const auto busy = [](Graph& g, int dpi, int width, int height) {
        Model& m = *g.host.model;
        m.eqGain[0][8] = 60, m.eqGain[0][20] = 250, m.hpfFreq[0] = 80, m.hpfSlope[0] = 3;
        m.eqGain[5][12] = 40, m.lpfFreq[5] = 9000, m.lpfSlope[5] = 2;
        m.overlayMask = 0x0021;
        g.At(dpi, width, height);
        g.core().SelectBand(20);
        Pump();
    };
    for (const int dpi : {192, 120}) {
        CAPTURE(dpi);
        // First painted at 96 dpi, then at the new DPI in the same bitmap.
        Graph g;
        busy(g, dpi, 1100, 150);
        const test::ClientPixels repainted = test::CaptureClient(g.host.spectrum);
        g.host.spectrum.DropKeptBitmap();
        const test::ClientPixels fresh = test::CaptureClient(g.host.spectrum);
        REQUIRE(repainted.width == 1100);
        REQUIRE(fresh.width == 1100);
        size_t differing = 0;
        for (size_t i = 0; i < fresh.bgrx.size(); ++i) differing += fresh.bgrx[i] != repainted.bgrx[i];
        CHECK(differing == 0);
        if (dpi == 192) {  // its grid font is taller: the picture really changed
            Graph at96;
            busy(at96, 96, 1100, 150);
            CHECK(test::CaptureClient(at96.host.spectrum).bgrx != repainted.bgrx);
        }
    }
}

}  // namespace kestra

namespace kestra {

// The selection's fill and the Q handles (the one dragged in red) are filled
// by GDI+ straight into the bitmap's pixels. Against GDI+ on the memory DC,
// Wine's alpha blending rounds a half the other way, so a translucent pixel
// may differ by one step of a colour channel; nothing more may differ.
TEST_CASE("polygons filled into the bitmap's pixels match GDI+ on the DC within one step, 96 and 192 dpi") {
    struct Case { int dpi, width, height; };
    for (const Case c : {Case{96, 1100, 150}, Case{192, 1900, 300}}) {
        CAPTURE(c.dpi);
        Graph g;
        Model& m = *g.host.model;
        m.eqGain[0][12] = 60, m.eqQ[0][12] = 1.5, m.hpfFreq[0] = 90, m.hpfSlope[0] = 3;
        m.overlayMask = 0x0006;
        m.eqGain[1][20] = 40, m.eqGain[2][5] = 250;
        g.At(c.dpi, c.width, c.height);
        g.core().SelectBand(12);
        Pump();
        // Press on the right Q handle and drag it: both handles, one red.
        const GraphPoint peak = g.core().Bezier().BandPoints(12).p[3];
        const int handleX = peak.x + g.core().State().m_qHandleOffset + 20 + 9;
        g.Post(WM_LBUTTONDOWN, handleX, peak.y);
        g.Post(WM_MOUSEMOVE, handleX + 6, peak.y);
        REQUIRE(g.core().State().m_dragQSide == 1);
        int polygons = 0;
        for (const DrawStep& s : g.lastSteps) polygons += s.kind == Draw::Polygon;
        REQUIRE(polygons == 3);

        g.host.spectrum.FillPolygonsOnDc(true);
        const test::ClientPixels onDc = test::CaptureClient(g.host.spectrum);
        g.host.spectrum.FillPolygonsOnDc(false);
        const test::ClientPixels onPixels = test::CaptureClient(g.host.spectrum);
        g.Post(WM_LBUTTONUP, handleX + 6, peak.y);
        onPixels.SavePng(c.dpi == 96 ? "graph_fills_96dpi.png" : "graph_fills_192dpi.png");
        REQUIRE(onDc.bgrx.size() == onPixels.bgrx.size());

        int worst = 0;
        for (size_t i = 0; i < onDc.bgrx.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((onDc.bgrx[i] >> shift) & 0xFF) -
                                                 static_cast<int>((onPixels.bgrx[i] >> shift) & 0xFF)));
        CHECK(worst <= 1);
    }
}

}  // namespace kestra
