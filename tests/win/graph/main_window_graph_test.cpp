// The response graph in the main window against the emulated processor: where
// it stands and what it paints at every DPI band; a peak dragged up and
// released outside the plot reaches the processor for the channel and its
// link group, a curve button reaches EqUser2, and a close in the middle of a
// drag takes the mouse hook with it.
#include <doctest/doctest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "connected_window.h"
#include "graph/win/drag_hook.h"
#include "model/blocks.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "view/layout.h"
#include "window_pixels.h"

using kestra::test::ConnectedWindow;
using kestra::test::Do;
using kestra::test::Pause;
using kestra::test::UiScript;

namespace {

void PostMouse(HWND window, UINT message, int x, int y)
{
    ::PostMessageW(window, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                   MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

std::string First(const std::vector<std::string>& list) { return list.empty() ? std::string() : list.front(); }

bool Intersect(const RECT& a, const RECT& b)
{
    RECT out{};
    return ::IntersectRect(&out, &a, &b) != FALSE;
}

std::string Describe(int id, const RECT& r)
{
    return std::to_string(id) + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + ".." +
           std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// What the main window shows of its graph, read on the window's thread.
struct GraphInWindow {
    RECT graph{};
    bool visible = false;
    std::vector<RECT> curveButtons;       // the visible ones
    std::vector<std::string> covering;    // visible controls over the graph
    std::vector<std::string> notOnTop;    // points of the graph where another window is hit
    kestra::GraphLayout plot;             // in the graph's client pixels
    kestra::test::ClientPixels pixels;    // the main window's client area

    void Read(HWND main, kestra::Spectrum& core)
    {
        HWND control = ::GetDlgItem(main, IDC_SPECTRUM);
        visible = control && ::IsWindowVisible(control);
        graph = kestra::test::ChildRect(main, IDC_SPECTRUM);
        for (int id : kestra::res::CURVE_BUTTON_IDS) {
            HWND button = ::GetDlgItem(main, id);
            if (button && ::IsWindowVisible(button)) curveButtons.push_back(kestra::test::ChildRect(main, id));
        }
        for (HWND child = ::GetWindow(main, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (child == control || !::IsWindowVisible(child)) continue;
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
            if (Intersect(r, graph)) covering.push_back(Describe(::GetDlgCtrlID(child), r));
        }
        for (int fx = 0; fx <= 8; ++fx)
            for (int fy = 0; fy <= 4; ++fy) {
                POINT p{graph.left + (graph.right - 1 - graph.left) * fx / 8,
                        graph.top + (graph.bottom - 1 - graph.top) * fy / 4};
                HWND hit = ::ChildWindowFromPointEx(main, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
                if (hit != control) notOnTop.push_back(Describe(::GetDlgCtrlID(hit), {p.x, p.y, p.x, p.y}));
            }
        plot = core.State().m_layout;
        pixels = kestra::test::CaptureClient(main);
    }
    // A pixel of the graph, in its own client pixels.
    COLORREF At(int x, int y) const { return pixels.At(graph.left + x, graph.top + y); }
};

// The main window at each DPI band, read once for the cases below, and a
// smaller processor at 192 dpi, whose skin is its 96 dpi one stretched; a
// screenshot of each is left beside the test.
struct BandSeen {
    std::string kind;
    int dpi = 0;
    bool stretchedSkin = false;  // the smaller processors' 96 dpi skin at 192 dpi
    int channels = 0;  // its curve buttons
    bool timedOut = true;
    GraphInWindow graph;
};

const std::vector<BandSeen>& SeenAtEveryBand()
{
    static std::vector<BandSeen> bands;
    if (!bands.empty()) return bands;
    struct Case { const char* kind; int dpi; };
    for (const Case c : {Case{"16ch", 96}, Case{"16ch", 120}, Case{"16ch", 144}, Case{"16ch", 168}, Case{"16ch", 192},
                         Case{"12ch", 192}}) {
        BandSeen& band = bands.emplace_back();
        band.kind = c.kind;
        band.dpi = c.dpi;
        band.stretchedSkin = band.kind != "16ch" && c.dpi == 192;
        band.channels = kestra::ChannelCount(kestra::emu::FindDeviceKind(c.kind)->deviceType);
        ConnectedWindow w(c.dpi);
        const kestra::emu::DeviceKind& kind = *kestra::emu::FindDeviceKind(c.kind);
        w.emulator.WithProcessor([&](kestra::emu::Processor& p) { p.SetDevice(kind, 220905); });
        std::vector<UiScript::Step> steps = w.UntilReadBack();
        steps.push_back([&] { return w.dlg->LastLayout().deviceType == kind.deviceType; });
        steps.push_back(Pause(150));
        steps.push_back(Do([&] {
            band.graph.Read(w.hwnd, w.dlg->Graph());
            band.graph.pixels.SavePng("main_window_graph_" + band.kind + "_" + std::to_string(c.dpi) + "dpi.png");
            ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
        }));
        UiScript script(&w.hwnd, steps, 20000);
        w.dlg->DoModal();
        w.emulator.Stop();
        band.timedOut = script.TimedOut();
    }
    return bands;
}

// In the skin's graph panel: one pixel of the panel's fill all round (up to
// the buttons on the right), then the panel's frame on the left, top and
// bottom.
void CheckInPanel(const GraphInWindow& seen)
{
    const RECT& g = seen.graph;
    const auto& p = seen.pixels;
    const int midX = (g.left + g.right) / 2, midY = (g.top + g.bottom) / 2;
    const COLORREF fill = p.At(g.left - 1, midY);
    const COLORREF frame = p.At(g.left - 2, midY);
    CHECK(fill != frame);
    CHECK(p.At(midX, g.top - 1) == fill);
    CHECK(p.At(midX, g.bottom) == fill);
    CHECK(p.At(g.right, midY) == fill);
    CHECK(p.At(seen.curveButtons[0].left - 1, midY) == fill);
    CHECK(p.At(midX, g.top - 2) == frame);
    CHECK(p.At(midX, g.bottom + 1) == frame);
}

}  // namespace

TEST_CASE("the graph at every DPI band: in its skin panel beside the curve buttons, on top, painted")
{
    for (const BandSeen& band : SeenAtEveryBand()) {
        CAPTURE(band.kind);
        CAPTURE(band.dpi);
        REQUIRE_FALSE(band.timedOut);
        const GraphInWindow& seen = band.graph;
        const RECT& g = seen.graph;
        CHECK(seen.visible);
        CHECK_MESSAGE(seen.notOnTop.empty(), seen.notOnTop.size() << " points taken, first " << First(seen.notOnTop));

        // Beside the curve buttons: left of their column, level with it.
        REQUIRE(static_cast<int>(seen.curveButtons.size()) == band.channels);
        for (const RECT& b : seen.curveButtons) {
            CHECK(b.left >= g.right);
            CHECK(b.top < g.bottom);
            CHECK(b.bottom > g.top);
        }

        if (!band.stretchedSkin) CheckInPanel(seen);

        // Painted: the graph's own background and the plot's frame where the
        // core places them for the control's size (the +15 dB line is the
        // frame's top, which may lie a pixel below the plot's top row).
        const kestra::GraphLayout& l = seen.plot;
        REQUIRE(l.Usable());
        CHECK(l.right <= g.right - g.left);
        CHECK(l.bottom < g.bottom - g.top);
        const int clear = l.bottom - 5 * l.px5dB - l.px5dB / 2;  // between +10 and +15 dB, away from labels
        const int plus15 = l.bottom - 6 * l.px5dB;
        CHECK(seen.At(2, 2) == RGB(26, 24, 24));
        CHECK(seen.At(g.right - g.left - 3, g.bottom - g.top - 3) == RGB(26, 24, 24));
        CHECK(seen.At(l.left + 1, clear) == RGB(26, 24, 24));
        CHECK(seen.At(l.left, clear) == RGB(44, 99, 56));                 // 20 Hz
        CHECK(seen.At(l.right, clear) == RGB(44, 99, 56));                // 20 kHz
        CHECK(seen.At((l.left + l.right) / 2 + 3, l.bottom) == RGB(44, 99, 56)); // -15 dB
        CHECK(seen.At((l.left + l.right) / 2 + 3, plus15) == RGB(44, 99, 56));   // +15 dB
    }
}

// The graph's place is the layout's own choice: nothing but this check keeps
// the captions around it (the row captions, the top row's 36-pixel statics)
// off it, or it inside its panel on the smaller processors' stretched 192 dpi
// skin.
TEST_CASE("the graph at every DPI band: no other control overlaps it; in its panel on a stretched skin")
{
    for (const BandSeen& band : SeenAtEveryBand()) {
        CAPTURE(band.kind);
        CAPTURE(band.dpi);
        std::string all;
        for (const std::string& c : band.graph.covering) all += c + "; ";
        CHECK_MESSAGE(band.graph.covering.empty(), "over the graph: " << all);
        if (band.stretchedSkin) CheckInPanel(band.graph);
    }
}

TEST_CASE("a peak dragged by posted messages and a curve button reach the processor; a close mid-drag removes the hook")
{
    ConnectedWindow w;
    kestra::Model& m = kestra::g_model;
    HWND graph = nullptr;
    std::unique_ptr<kestra::Model> seen;
    int overlay = -1;
    bool hookDuringDrag = false, hookAfterRelease = true, hookAtClose = false;
    int peakX = 0, peakY = 0, px5dB = 0;
    const auto deadline = std::make_shared<DWORD>(0);

    std::vector<UiScript::Step> steps = w.UntilReadBack();
    const std::vector<UiScript::Step> more = {
        Do([&] {
            graph = ::GetDlgItem(w.hwnd, IDC_SPECTRUM);
            for (int& g : m.linkGroups) g = 0;
            m.linkGroups[0] = 0b101;  // CH1 and CH3 share their settings
            m.currentChannel = 0;
            w.dlg->RefreshGraph(true);
        }),
        Pause(200),
        Do([&] {
            const kestra::GraphPoint peak = w.dlg->Graph().Bezier().BandPoints(17).p[3];
            peakX = peak.x, peakY = peak.y, px5dB = w.dlg->Graph().State().m_layout.px5dB;
            PostMouse(graph, WM_MOUSEMOVE, peakX, peakY);
        }),
        Pause(50),
        Do([&] { PostMouse(graph, WM_LBUTTONDOWN, peakX, peakY); }),
        Pause(50),
        Do([&] {
            hookDuringDrag = kestra::g_mouseHook != nullptr;
            PostMouse(graph, WM_MOUSEMOVE, peakX, peakY - px5dB);
        }),
        Pause(50),
        // Released far outside the window: the hook's posted button-up.
        Do([&] { PostMouse(graph, WM_LBUTTONUP, peakX, -200); }),
        Pause(50),
        Do([&] {
            hookAfterRelease = kestra::g_mouseHook != nullptr;
            *deadline = ::GetTickCount() + 5000;
        }),
        [&] {
            seen = kestra::test::ProcessorModel(w.emulator);
            return (seen->eqGain[0][17] == 100 && seen->eqGain[2][17] == 100) || ::GetTickCount() > *deadline;
        },
        Do([&] {
            kestra::test::PostClick(w.hwnd, kestra::res::CURVE_BUTTON_IDS[2]);
            *deadline = ::GetTickCount() + 5000;
        }),
        [&] {
            overlay = kestra::test::ProcessorModel(w.emulator)->overlayMask;
            return overlay == 0x0004 || ::GetTickCount() > *deadline;
        },
        // A new drag, and the window closed in the middle of it.
        Do([&] { PostMouse(graph, WM_MOUSEMOVE, peakX, peakY - px5dB); }),
        Pause(50),
        Do([&] { PostMouse(graph, WM_LBUTTONDOWN, peakX, peakY - px5dB); }),
        Pause(50),
        Do([&] {
            hookAtClose = kestra::g_mouseHook != nullptr;
            ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
        }),
    };
    steps.insert(steps.end(), more.begin(), more.end());
    UiScript script(&w.hwnd, steps, 40000);
    w.dlg->DoModal();
    w.emulator.Stop();
    CHECK(script.Finished());
    CHECK(hookDuringDrag);
    CHECK_FALSE(hookAfterRelease);
    REQUIRE(seen);
    CHECK(seen->eqGain[0][17] == 100);
    CHECK(seen->eqGain[2][17] == 100);
    CHECK(seen->eqGain[1][17] == 150);
    CHECK(overlay == 0x0004);
    CHECK(m.overlayMask == 0x0004);
    CHECK(hookAtClose);
    CHECK(kestra::g_mouseHook == nullptr);
}
