// Skinned sliders dragged with the real pointer: xdotool presses on the thumb
// picture where the user sees it, away from the trackbar's own thumb, and
// drags it down a third of the track. The picture must follow the pointer
// (the press keeps its place on the thumb), the value box must change and the
// processor must receive the value the window's model holds. A level slider,
// the master and a band slider, at 96 and 192 dpi; mid-drag photographs.
#include <doctest/doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app_fixture.h"
#include "bitmap_marks.h"
#include "connected_window.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using namespace kestra::test;

namespace {

constexpr int BAND = 20;  // slider 1223

struct SliderCase {
    const char* name;
    int slider, box;
    // The value the window holds and the one the processor received.
    std::function<int(const Model&)> value;
};

const SliderCase SLIDERS[] = {
    {"CH1", res::LEVEL_SLIDER_IDS[0], res::GAIN_EDIT_IDS[0], [](const Model& m) { return m.channelGain[0]; }},
    {"master", IDC_MASTER_SLIDER, IDC_MASTER_EDIT, [](const Model& m) { return m.masterVolume; }},
    {"band 21", res::BAND_SLIDER_IDS[BAND], res::BAND_GAIN_EDIT_IDS[BAND],
     [](const Model& m) { return m.eqGain[0][BAND]; }},
};

// Where on the thumb picture the press lands, in quarters of its size.
struct Grip {
    const char* name;
    int quartersAcross, quartersAlong;
};
const Grip GRIPS[] = {{"centre", 2, 2}, {"three quarters", 3, 3}};

RECT PictureOnScreen(HWND slider)
{
    RECT r{};
    if (HWND picture = ::GetWindow(slider, GW_CHILD))
        ::GetWindowRect(picture, &r);
    return r;
}

std::wstring At(POINT p) { return std::to_wstring(p.x) + L" " + std::to_wstring(p.y); }

struct Drag {
    std::string name;
    int pixelsPerStep = 1;           // the most a value step moves the picture
    int dragged = 0;                 // pointer travel, pixels
    bool started = false, ended = false;
    int fromValue = -1, midTop = 0, toValue = -1, wireValue = -1;
    std::string fromBox, toBox;
    LONG fromTop = 0, toTop = 0;
    POINT press{}, mid{}, end{};
};

}  // namespace

TEST_CASE("a press anywhere on a slider's thumb picture drags it with the pointer, to the box and to the processor")
{
    for (int dpi : {96, 192}) {
        CAPTURE(dpi);
        ConnectedWindow w(dpi);
        REQUIRE(w.prepared);
        const HWND& h = w.hwnd;
        std::vector<Drag> drags;
        drags.reserve(std::size(SLIDERS) * std::size(GRIPS));
        const SliderCase* current = nullptr;
        ScrollLog scrolls([&] { return current ? current->value(g_model) : -1; });
        std::vector<UiScript::Step> steps = w.UntilReadBack();
        for (const SliderCase& c : SLIDERS)
            for (const Grip& g : GRIPS) {
                Drag& d = drags.emplace_back();
                d.name = std::string(c.name) + " gripped at its " + g.name;
                const auto slider = [&h, &c] { return ::GetDlgItem(h, c.slider); };
                steps.push_back(Do([&, slider] {
                    // From the top of the track, as the window stores it.
                    ::SendMessageW(slider(), TBM_SETPOS, TRUE, 0);
                    ::PostMessageW(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                                   reinterpret_cast<LPARAM>(slider()));
                }));
                steps.push_back(WaitFor([&] { return c.value(g_model) == 0; }, 2000));
                steps.push_back(Pause(100));
                steps.push_back(Do([&, slider, g] {
                    current = &c;
                    scrolls.slider = slider();
                    scrolls.released = false;
                    const RECT t = PictureOnScreen(slider());
                    RECT track{};
                    ::GetClientRect(slider(), &track);
                    const int min = static_cast<int>(::SendMessageW(slider(), TBM_GETRANGEMIN, 0, 0));
                    const int max = static_cast<int>(::SendMessageW(slider(), TBM_GETRANGEMAX, 0, 0));
                    const int travel = track.bottom - (t.bottom - t.top);
                    d.pixelsPerStep = (travel + (max - min) - 1) / (max - min);
                    d.dragged = track.bottom / 3;
                    d.fromValue = c.value(g_model);
                    d.fromBox = ItemText(h, c.box);
                    d.fromTop = t.top;
                    d.press = {t.left + (t.right - t.left) * g.quartersAcross / 4,
                             t.top + (t.bottom - t.top) * g.quartersAlong / 4};
                    d.mid = {d.press.x, d.press.y + d.dragged / 2};
                    d.end = {d.press.x, d.press.y + d.dragged};
                    d.started = StartXdotool(L"mousemove --sync " + At(d.press) + L" sleep 0.2 mousedown 1 sleep 0.2 " +
                                             L"mousemove --sync " + At(d.mid));
                }));
                // Half way, the button still down: the picture under the pointer.
                steps.push_back(WaitFor([&, slider] { return PictureOnScreen(slider()).top >= d.fromTop +
                                                             d.dragged / 2 - d.pixelsPerStep - 2; }, 5000));
                steps.push_back(Pause(150));
                steps.push_back(Do([&, slider, dpi] {
                    d.midTop = PictureOnScreen(slider()).top;
                    CaptureClientAsPainted(h).SavePng(ShotPath("slider-drag-dpi" + std::to_string(dpi) + "-" +
                                                               std::to_string(&d - drags.data())));
                    d.started = d.started &&
                                StartXdotool(L"mousemove --sync " + At(d.end) + L" sleep 0.2 mouseup 1");
                }));
                steps.push_back(WaitFor([&] { return scrolls.released && ::GetCapture() == nullptr; }, 5000));
                steps.push_back(Pause(100));
                steps.push_back(Do([&, slider] {
                    d.ended = scrolls.released;
                    d.toValue = c.value(g_model);
                    d.toBox = ItemText(h, c.box);
                    d.toTop = PictureOnScreen(slider()).top;
                    current = nullptr;
                }));
                steps.push_back(WaitFor([&] { return c.value(*ProcessorModel(w.emulator)) == d.toValue; }, 5000));
                steps.push_back(Do([&] { d.wireValue = c.value(*ProcessorModel(w.emulator)); }));
            }
        steps.push_back([&] { ::PostMessageW(h, WM_CLOSE, 0, 0); return true; });
        UiScript script(&w.hwnd, std::move(steps), 120000);
        w.dlg->DoModal();
        CHECK_FALSE(script.TimedOut());
        for (const Drag& d : drags) {
            CAPTURE(d.name);
            CAPTURE(d.fromTop);
            CAPTURE(d.midTop);
            CAPTURE(d.toTop);
            REQUIRE(d.started);
            CHECK(d.ended);
            // The picture kept the pointer where it was pressed, within a
            // value step and the rounding of the trackbar.
            const int slack = d.pixelsPerStep + 2;
            CHECK(std::abs(d.midTop - (d.fromTop + d.dragged / 2)) <= slack);
            CHECK(std::abs(d.toTop - (d.fromTop + d.dragged)) <= slack);
            CHECK(d.fromValue == 0);
            CHECK(d.toValue > 0);
            CHECK(d.toBox != d.fromBox);
            CHECK(d.wireValue == d.toValue);
        }
    }
}
