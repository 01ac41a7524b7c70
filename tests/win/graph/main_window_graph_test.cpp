// The response graph in the main window against the emulated processor: a
// peak dragged up and released outside the plot reaches the processor for
// the channel and its link group, a curve button reaches EqUser2, and a close
// in the middle of a drag takes the mouse hook with it.
#include <doctest/doctest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/kestradlg.h"
#include "app_fixture.h"
#include "framework/app.h"
#include "graph/win/drag_hook.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "model/blocks.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"

using kestra::CKestraDlg;
using kestra::test::Pause;
using kestra::test::UiScript;

namespace {

UiScript::Step Do(std::function<void()> f)
{
    return [f] {
        f();
        return true;
    };
}

void PostMouse(HWND window, UINT message, int x, int y)
{
    ::PostMessageW(window, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                   MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

struct ProcessorView {
    int gain0 = -1, gain2 = -1, gain1 = -1;
    int overlay = -1;
};

ProcessorView ReadProcessor(kestra::test::LoopbackEmulator& emulator)
{
    auto m = std::make_unique<kestra::Model>();
    emulator.WithProcessor([&](kestra::emu::Processor& p) {
        m->deviceType = p.DeviceType();
        m->deviceVariant = p.DeviceVariant();
        m->firmwareDate = p.FirmwareDate();
        std::copy(p.EqUser().begin(), p.EqUser().end(), m->eqUser);
        std::copy(p.EqUser2().begin(), p.EqUser2().end(), m->eqUser2);
    });
    ProcessorView v;
    v.overlay = m->eqUser2[kestra::EQ_USER2_OVERLAY] << 8 | m->eqUser2[kestra::EQ_USER2_OVERLAY + 1];
    kestra::DecodeEqUser(*m);
    v.gain0 = m->eqGain[0][17], v.gain1 = m->eqGain[1][17], v.gain2 = m->eqGain[2][17];
    return v;
}

}  // namespace

TEST_CASE("a dragged peak and a curve button reach the processor; a close mid-drag removes the hook")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    kestra::test::LoopbackEmulator emulator({}, 1);
    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(emulator.Port(), hid));
    CWinApp app;
    app.m_pMainWnd = dlg.get();
    HWND hwnd = nullptr;
    HWND graph = nullptr;
    kestra::Model& m = kestra::g_model;
    ProcessorView seen;
    bool hookDuringDrag = false, hookAfterRelease = true, hookAtClose = false;
    int peakX = 0, peakY = 0, px5dB = 0;
    const auto deadline = std::make_shared<DWORD>(0);

    std::vector<UiScript::Step> steps = {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] { return m.eqUser3Valid == 1 && kestra::test::OtherVisibleDialogs(hwnd).empty(); },
        Do([&] {
            graph = ::GetDlgItem(hwnd, IDC_SPECTRUM);
            for (int& g : m.linkGroups) g = 0;
            m.linkGroups[0] = 0b101;  // CH1 and CH3 share their settings
            m.currentChannel = 0;
            dlg->RefreshGraph(true);
        }),
        Pause(200),
        Do([&] {
            const kestra::GraphPoint peak = dlg->Graph().Bezier().BandPoints(17).p[3];
            peakX = peak.x, peakY = peak.y, px5dB = dlg->Graph().State().m_layout.px5dB;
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
            seen = ReadProcessor(emulator);
            return (seen.gain0 == 100 && seen.gain2 == 100) || ::GetTickCount() > *deadline;
        },
        Do([&] {
            const HWND button = ::GetDlgItem(hwnd, kestra::res::CURVE_BUTTON_IDS[2]);
            ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            *deadline = ::GetTickCount() + 5000;
        }),
        [&] {
            seen.overlay = ReadProcessor(emulator).overlay;
            return seen.overlay == 0x0004 || ::GetTickCount() > *deadline;
        },
        // A new drag, and the window closed in the middle of it.
        Do([&] { PostMouse(graph, WM_MOUSEMOVE, peakX, peakY - px5dB); }),
        Pause(50),
        Do([&] { PostMouse(graph, WM_LBUTTONDOWN, peakX, peakY - px5dB); }),
        Pause(50),
        Do([&] {
            hookAtClose = kestra::g_mouseHook != nullptr;
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }),
    };
    UiScript script(&hwnd, steps, 40000);
    dlg->DoModal();
    CHECK(script.Finished());
    CHECK(hookDuringDrag);
    CHECK_FALSE(hookAfterRelease);
    CHECK(seen.gain0 == 100);
    CHECK(seen.gain2 == 100);
    CHECK(seen.gain1 == 150);
    CHECK(seen.overlay == 0x0004);
    CHECK(m.overlayMask == 0x0004);
    CHECK(hookAtClose);
    CHECK(kestra::g_mouseHook == nullptr);
}
