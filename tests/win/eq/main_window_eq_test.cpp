// The main window's equaliser handlers, driven by posted clicks, keys and
// messages on the real controls, read back from the controls and the model.
#include <doctest/doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app/messages.h"
#include "app_fixture.h"
#include "link/hid_fake.h"
#include "model/model.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "view/layout.h"
#include "window_pixels.h"

using namespace kestra;
using kestra::test::Do;
using kestra::test::ItemText;
using kestra::test::Pause;
using kestra::test::ScrollLog;
using kestra::test::StartXdotool;
using kestra::test::PostKey;
using kestra::test::UiScript;
using kestra::test::WaitFor;

namespace {

// Band index 4, the fifth band. The gain box, slider and lamp below all belong to it, so every
// lamp check reads this same column of eqGain.
constexpr int B = 4;
const int GAIN_BOX = res::BAND_GAIN_EDIT_IDS[B];
const int SLIDER = res::BAND_SLIDER_IDS[B];
const int LAMP = res::BAND_RESET_BUTTON_IDS[B];

// Reads the trackbar position from the control itself, so a check compares what the window shows
// with the model, not the model with itself.
int SliderPos(HWND w, int id) { return static_cast<int>(::SendDlgItemMessageW(w, id, TBM_GETPOS, 0, 0)); }
int ComboSel(HWND w, int id) { return static_cast<int>(::SendDlgItemMessageW(w, id, CB_GETCURSEL, 0, 0)); }
bool Enabled(HWND w, int id) { return ::IsWindowEnabled(::GetDlgItem(w, id)) != 0; }


// One main window for the whole program run: every scenario is a list of
// steps run inside its modal loop, with the model edited under its mutex.
struct MainWindow {
    FakeHidTransport hid;
    std::unique_ptr<CKestraDlg> dlg;
    HWND hwnd = nullptr;

    // Each call builds a new window, runs the given steps inside its modal loop and destroys the
    // window again. One MainWindow can therefore run several scenarios in turn.
    void Run(std::vector<UiScript::Step> steps)
    {
        // Language and model are reset before the dialog exists, so a scenario sees nothing left
        // over from an earlier one in the same process.
        test::PrepareProcess(1033);
        test::FreshModel();
        // DeadPort gives the window no device to reach, and hid is the fake transport, so the
        // handlers under test act only on the model and the controls.
        dlg = std::make_unique<CKestraDlg>(nullptr, test::OptionsFor(test::DeadPort(), hid));
        // The step added first reports false until the dialog's window exists and is visible. It
        // stores the handle in hwnd, which every later step and the script read. The pause after
        // it lets the first paint settle.
        steps.insert(steps.begin(), {[this] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
                                     Pause(100)});
        // Closing the window is the last step, so DoModal returns only after every scenario step
        // has run or the 30 s limit has passed.
        steps.push_back([this] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); return true; });
        UiScript script(&hwnd, std::move(steps), 30000);
        dlg->DoModal();
        CHECK_FALSE(script.TimedOut());
        // The dialog is destroyed before Run returns, which lets the same MainWindow run another
        // list of steps with a new window.
        dlg.reset();
    }

    void Edit(const std::function<void(Model&)>& change) { test::EditModel(*dlg, change); }
};

}  // namespace

TEST_CASE("main window: lamps, bypass-all, mode, crossover boxes, sliders and the reset dialog")
{
    MainWindow w;
    // Each field starts at a value its check rejects: -1, or the opposite of the expected bool. A
    // step that never ran therefore fails its check instead of passing by default.
    struct Seen {
        int graphBand = -1, graphModeGeq = -1, graphHpType = -1, graphCh2HpType = -1, graphFilter = -1;
        int gainAfterFirst = -1, backupAfterFirst = -1, sliderAfterFirst = -1, gainAfterSecond = -1;
        std::string boxAfterFirst, boxAfterSecond;
        int groupCh1 = -1, groupCh3 = -1, groupCh3Backup = -1;
        int bypassedCh9 = -1, restoredCh9 = -1, othersAfterRestore = -1;
        bool freqEnabledGeq = true, qEnabledGeq = true, gainEnabledGeq = false, freqEnabledPeq = false;
        int hpfTypeCh1 = -1, hpfTypeCh2 = -1, lpfSlopeCh1 = -1, lpfSlopeCh2 = -1;
        int refreshedCh2Type = -1, refreshedCombo = -1;
        int setupLpfType = -1, setupCombo = -1, setupIgnoredSlope = -1;
        int sliderTopGain = -1, sliderTopLinked = -1;
        std::string sliderTopBox;
        bool focusOnGainBox = false;
        int resetGain = -1, resetFreq = -1, resetOtherGain = -1;
        bool resetDialogSeen = false;
        int cancelledGain = -1;
    } s;

    // Builds the steps that open the reset dialog from the main window, optionally choose all
    // channels by the label, and end the dialog with OK or Cancel. One step finds the dialog's
    // handle and later steps use it. The handle lives in a shared_ptr copied into each lambda
    // because these steps run long after openReset has returned. The last step reports false until
    // no other dialog is visible, so the step after it reads the model only once the dialog is
    // gone.
    auto openReset = [&w](bool all, bool ok) -> std::vector<UiScript::Step> {
        auto dialog = std::make_shared<HWND>(nullptr);
        return {
            Do([&w] { test::PostClick(w.hwnd, IDC_RESET_EQ); }),
            [&w, dialog] {
                // Any visible dialog other than the main window is taken to be the reset dialog.
                // Until one appears, this step reports false.
                const auto others = test::OtherVisibleDialogs(w.hwnd);
                if (others.empty()) return false;
                *dialog = others.front();
                return true;
            },
            Pause(80),
            Do([dialog, all] { if (all) test::PostClick(*dialog, IDC_RESET_ALL_LABEL); }),
            Pause(60),
            Do([dialog, ok] { test::PostClick(*dialog, ok ? IDOK : IDCANCEL); }),
            [&w] { return test::OtherVisibleDialogs(w.hwnd).empty(); },
        };
    };

    std::vector<UiScript::Step> steps = {
        // A lamp of an unlinked channel: 0 dB and back.
        Do([&] { w.Edit([](Model& m) { m.eqGain[0][B] = 120; }); w.dlg->RefreshEqControls(); }),
        Do([&] { test::PostClick(w.hwnd, LAMP); }),
        Pause(80),
        Do([&] {
            // After the first lamp click on a gain of raw 120, the checks expect raw 150, shown in
            // the box as "0.0", with 120 kept in eqGainBackup. The second click brings 120 back
            // and the box shows "3.0". So 30 raw steps are 3 dB, 0.1 dB per step.
            s.gainAfterFirst = g_model.eqGain[0][B];
            s.backupAfterFirst = g_model.eqGainBackup[0][B];
            s.sliderAfterFirst = SliderPos(w.hwnd, SLIDER);
            s.boxAfterFirst = ItemText(w.hwnd, GAIN_BOX);
            // The lamp click is also expected to select its band in the graph: m_selBand must
            // equal B.
            s.graphBand = w.dlg->Graph().State().m_selBand;
            test::PostClick(w.hwnd, LAMP);
        }),
        Pause(80),
        Do([&] {
            s.gainAfterSecond = g_model.eqGain[0][B];
            s.boxAfterSecond = ItemText(w.hwnd, GAIN_BOX);
        }),
        // A group {CH1, CH3}: CH1 decides for both.
        Do([&] {
            w.Edit([](Model& m) {
                // Bits 0 and 2 put CH1 and CH3 in one group. CH1 is at 130, not flat, and the
                // checks expect the click to leave both channels at 150. CH3's backup must also
                // become 150 rather than the 110 set here.
                m.linkGroups[0] = 0b101;
                m.eqGain[0][B] = 130;
                m.eqGain[2][B] = 150;
                m.eqGainBackup[2][B] = 110;
            });
            test::PostClick(w.hwnd, LAMP);
        }),
        Pause(80),
        Do([&] {
            s.groupCh1 = g_model.eqGain[0][B];
            s.groupCh3 = g_model.eqGain[2][B];
            s.groupCh3Backup = g_model.eqGainBackup[2][B];
            w.Edit([](Model& m) {
                m.linkGroups[0] = 0;
                // Every band of every channel is set flat except one cell, CH9's band index 30 at
                // 100. The two bypass-all clicks therefore have a single value to take away and
                // bring back.
                for (auto& ch : m.eqGain) for (int& g : ch) g = 150;
                m.eqGain[8][30] = 100;
            });
            test::PostClick(w.hwnd, IDC_BYPASS_EQ);
        }),
        Pause(80),
        Do([&] { s.bypassedCh9 = g_model.eqGain[8][30]; test::PostClick(w.hwnd, IDC_BYPASS_EQ); }),
        Pause(80),
        Do([&] {
            s.restoredCh9 = g_model.eqGain[8][30];
            int others = 0;
            // Counts the cells not at 150 after the restore. The one expected is CH9's band index
            // 30, hence the minus one, and the check wants zero.
            for (auto& ch : g_model.eqGain) for (int g : ch) others += g != 150;
            s.othersAfterRestore = others - 1;
            test::PostClick(w.hwnd, IDC_EQ_MODE);
        }),
        Pause(80),
        Do([&] {
            // The first mode click is expected to switch to the graphic mode: frequency and Q
            // boxes disabled, gain box enabled, graph m_peqMode 0. The second click must enable
            // the frequency and Q boxes again.
            s.freqEnabledGeq = Enabled(w.hwnd, res::BAND_FREQ_EDIT_IDS[7]);
            s.qEnabledGeq = Enabled(w.hwnd, res::BAND_Q_EDIT_IDS[30]);
            s.gainEnabledGeq = Enabled(w.hwnd, res::BAND_GAIN_EDIT_IDS[7]);
            s.graphModeGeq = w.dlg->Graph().State().m_peqMode;
            test::PostClick(w.hwnd, IDC_EQ_MODE);
        }),
        Pause(80),
        Do([&] { s.freqEnabledPeq = Enabled(w.hwnd, res::BAND_FREQ_EDIT_IDS[7]) && Enabled(w.hwnd, res::BAND_Q_EDIT_IDS[0]); }),
        // "Bessel" by the keyboard in the high-pass type box, group {CH1, CH2}.
        Do([&] {
            // Bits 0 and 1 link CH1 and CH2, and both high-pass types start at 0. VK_DOWN on the
            // focused combo moves its selection one item. The checks expect both channels and the
            // graph's own copies at FILTER_BESSEL, with m_selFilter at 0.
            w.Edit([](Model& m) { m.linkGroups[2] = 0b11; m.hpfType[0] = m.hpfType[1] = 0; });
            w.dlg->RefreshEqControls();
            ::SetFocus(::GetDlgItem(w.hwnd, IDC_HPF_TYPE));
            PostKey(::GetDlgItem(w.hwnd, IDC_HPF_TYPE), VK_DOWN);
        }),
        Pause(100),
        Do([&] {
            s.hpfTypeCh1 = g_model.hpfType[0];
            s.hpfTypeCh2 = g_model.hpfType[1];
            s.graphHpType = w.dlg->Graph().State().m_hpType;
            s.graphCh2HpType = w.dlg->Graph().State().m_allHpType[1];
            s.graphFilter = w.dlg->Graph().State().m_selFilter;
            // slope off in the low-pass slope box, CH1/CH2 bridged, CH2 current
            w.Edit([](Model& m) {
                m.linkGroups[2] = 0;
                // CH1 and CH2 are bridged and CH2 is current; VK_END then selects the slope
                // combo's last item. The checks expect SLOPE_OFF on both channels, so the change
                // must reach the basis channel as well as the current one.
                m.bridgeMode[0] = BRIDGE_BASIS_FIRST;
                m.currentChannel = 1;
                m.lpfSlope[0] = m.lpfSlope[1] = 3;
            });
            w.dlg->RefreshEqControls();
            ::SetFocus(::GetDlgItem(w.hwnd, IDC_LPF_SLOPE));
            PostKey(::GetDlgItem(w.hwnd, IDC_LPF_SLOPE), VK_END);
        }),
        Pause(100),
        Do([&] {
            s.lpfSlopeCh1 = g_model.lpfSlope[0];
            s.lpfSlopeCh2 = g_model.lpfSlope[1];
            // a selection made by the program runs no handler
            w.Edit([](Model& m) { m.bridgeMode[0] = 0; m.linkGroups[2] = 0b11; m.currentChannel = 0; m.hpfType[0] = 2; m.hpfType[1] = 0; });
            w.dlg->RefreshEqControls();
        }),
        Pause(60),
        Do([&] {
            s.refreshedCh2Type = g_model.hpfType[1];
            s.refreshedCombo = ComboSel(w.hwnd, IDC_HPF_TYPE);
            // The checks expect the first posted setup message to leave lpfType[0] and the
            // low-pass type combo both at 1. They expect the second message to leave lpfSlope[0]
            // at some value other than 3.
            w.Edit([](Model& m) { m.linkGroups[2] = 0; });
            ::PostMessageW(w.hwnd, WM_FILTER_SETUP_CHANGED, 2, 1);
            ::PostMessageW(w.hwnd, WM_FILTER_SETUP_CHANGED, 7, 3);
        }),
        Pause(80),
        Do([&] {
            s.setupLpfType = g_model.lpfType[0];
            s.setupCombo = ComboSel(w.hwnd, IDC_LPF_TYPE);
            s.setupIgnoredSlope = g_model.lpfSlope[0];
            // band 10's slider (id 1213) at its top, CH1 linked with CH6
            w.Edit([](Model& m) { m.linkGroups[1] = 0b100001; });
            ::SendDlgItemMessageW(w.hwnd, res::BAND_SLIDER_IDS[10], TBM_SETPOS, TRUE, 0);
            ::PostMessageW(w.hwnd, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0),
                           reinterpret_cast<LPARAM>(::GetDlgItem(w.hwnd, res::BAND_SLIDER_IDS[10])));
        }),
        Pause(80),
        Do([&] {
            // TBM_SETPOS 0 puts the thumb at the top of the track, and the posted TB_THUMBPOSITION
            // makes the window read it. The checks expect raw 0 in CH1 and in CH6, which is linked
            // through bits 0 and 5. The box must read "15.0" (150 steps above flat at 0.1 dB
            // each), and keyboard focus must land on that band's gain box.
            s.sliderTopGain = g_model.eqGain[0][10];
            s.sliderTopLinked = g_model.eqGain[5][10];
            s.sliderTopBox = ItemText(w.hwnd, res::BAND_GAIN_EDIT_IDS[10]);
            s.focusOnGainBox = ::GetFocus() == ::GetDlgItem(w.hwnd, res::BAND_GAIN_EDIT_IDS[10]);
            // These are the values the reset must change: gain index 3 and frequency index 2 of
            // CH1, and gain index 3 of CH7.
            w.Edit([](Model& m) {
                m.linkGroups[1] = 0;
                m.eqGain[0][3] = 99;
                m.eqFreq[0][2] = 33;
                m.eqGain[6][3] = 98;
            });
        }),
    };
    // Cancel after choosing all channels changes nothing; OK with all resets all.
    for (auto& step : openReset(true, false)) steps.push_back(std::move(step));
    // Read after the dialog ended with Cancel although all channels were chosen; the check expects
    // 98, unchanged.
    steps.push_back(Do([&] { s.cancelledGain = g_model.eqGain[6][3]; }));
    for (auto& step : openReset(true, true)) steps.push_back(std::move(step));
    // After OK with all channels chosen, the checks expect CH1 and CH7 flat at 150 in gain index
    // 3, and CH1's frequency index 2 at 32.
    steps.push_back(Do([&] {
        s.resetGain = g_model.eqGain[0][3];
        s.resetFreq = g_model.eqFreq[0][2];
        s.resetOtherGain = g_model.eqGain[6][3];
    }));
    w.Run(std::move(steps));

    CHECK(s.gainAfterFirst == 150);
    CHECK(s.backupAfterFirst == 120);
    CHECK(s.sliderAfterFirst == 150);
    CHECK(s.boxAfterFirst == "0.0");
    CHECK(s.graphBand == B);
    CHECK(s.graphModeGeq == 0);
    CHECK(s.graphHpType == FILTER_BESSEL);
    CHECK(s.graphCh2HpType == FILTER_BESSEL);
    CHECK(s.graphFilter == 0);
    CHECK(s.gainAfterSecond == 120);
    CHECK(s.boxAfterSecond == "3.0");
    CHECK(s.groupCh1 == 150);
    CHECK(s.groupCh3 == 150);
    CHECK(s.groupCh3Backup == 150);
    CHECK(s.bypassedCh9 == 150);
    CHECK(s.restoredCh9 == 100);
    CHECK(s.othersAfterRestore == 0);
    CHECK_FALSE(s.freqEnabledGeq);
    CHECK_FALSE(s.qEnabledGeq);
    CHECK(s.gainEnabledGeq);
    CHECK(s.freqEnabledPeq);
    CHECK(s.hpfTypeCh1 == FILTER_BESSEL);
    CHECK(s.hpfTypeCh2 == FILTER_BESSEL);
    CHECK(s.lpfSlopeCh1 == SLOPE_OFF);
    CHECK(s.lpfSlopeCh2 == SLOPE_OFF);
    CHECK(s.refreshedCh2Type == 0);
    CHECK(s.refreshedCombo == 2);
    CHECK(s.setupLpfType == 1);
    CHECK(s.setupCombo == 1);
    CHECK(s.setupIgnoredSlope != 3);
    CHECK(s.sliderTopGain == 0);
    CHECK(s.sliderTopLinked == 0);
    CHECK(s.sliderTopBox == "15.0");
    CHECK(s.focusOnGainBox);
    CHECK(s.cancelledGain == 98);
    CHECK(s.resetGain == 150);
    CHECK(s.resetFreq == 32);
    CHECK(s.resetOtherGain == 150);
}

TEST_CASE("main window: a band slider dragged with the mouse stores every position it passes")
{
    MainWindow w;
    constexpr int band = 20;  // slider 1223
    // This reader supplies the model's side of each logged notification. The loop below expects
    // every logged pair to hold the slider position and the current channel's gain for this band.
    ScrollLog log([] { return g_model.eqGain[g_model.currentChannel][band]; });
    bool started = false;
    int finalGain = -1, finalPos = -1;
    POINT from{}, to{};
    w.Run({
        Do([&] {
            HWND slider = ::GetDlgItem(w.hwnd, res::BAND_SLIDER_IDS[band]);
            log.slider = slider;
            // the thumb sits at the middle (raw 150); drag it up by most of the track
            RECT thumb{};
            ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
            RECT client{};
            ::GetClientRect(slider, &client);
            // The path runs from the thumb's centre to two pixels below the client top. Both
            // points are turned into screen coordinates because xdotool moves the real pointer in
            // screen space.
            from = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
            to = {from.x, client.top + 2};
            ::ClientToScreen(slider, &from);
            ::ClientToScreen(slider, &to);
            // A single xdotool run presses, stops half way, goes on to the top and releases. The
            // stop half way gives the slider a position between the two ends, so more than one
            // notification can arrive.
            started = StartXdotool(L"mousemove --sync " + std::to_wstring(from.x) + L" " + std::to_wstring(from.y)
                                   + L" mousedown 1 mousemove --sync " + std::to_wstring(from.x) + L" "
                                   + std::to_wstring((from.y + to.y) / 2) + L" sleep 0.2 mousemove --sync "
                                   + std::to_wstring(to.x) + L" " + std::to_wstring(to.y) + L" sleep 0.2 mouseup 1");
        }),
        // xdotool and the X server deliver the pointer at their own pace: the
        // drag is over when the slider says so, however busy the machine.
        [&] { return !started || log.released; },
        Do([&] {
            finalGain = g_model.eqGain[0][band];
            finalPos = static_cast<int>(::SendDlgItemMessageW(w.hwnd, res::BAND_SLIDER_IDS[band], TBM_GETPOS, 0, 0));
        }),
    });
    // If xdotool did not start, the wait step ended at once; this stops the test before the log is
    // judged.
    REQUIRE(started);
    MESSAGE("drag from ", from.x, ",", from.y, " to ", to.x, ",", to.y, ": ", log.seen.size(), " notifications");
    REQUIRE(log.seen.size() >= 2);
    int distinct = 0, last = -1;
    // Every notification must carry a gain equal to the slider position, so the position is stored
    // as the raw gain unscaled. distinct counts changes between consecutive positions and must
    // reach two, showing that the drag was followed and not just its end.
    for (const auto& [pos, gain] : log.seen) {
        CAPTURE(pos);
        CHECK(gain == pos);
        distinct += pos != last;
        last = pos;
    }
    CHECK(distinct >= 2);
    // Dragging up moves toward raw 0, the top of the track. The final position must therefore be
    // below the middle's 150, and the model must hold that same value.
    CHECK(finalPos < 150);
    CHECK(finalGain == finalPos);
}

TEST_CASE("main window: a band lamp follows the channel shown when the channel is switched")
{
    MainWindow w;
    constexpr int band = 4;  // band 5, lamp 1164
    const int lamp = res::BAND_RESET_BUTTON_IDS[band];
    const int slider = res::BAND_SLIDER_IDS[band];
    struct Shown {
        int current = -1;
        std::string darkMismatch, litMismatch;
    };
    std::vector<Shown> shown;
    bool graphInStep = false;
    // Photographs the client as painted and compares the lamp with the flat and the not-flat
    // pictures for the current DPI band. An empty mismatch string is what the checks take as a
    // match. Each call appends one entry with the channel shown at that moment.
    auto look = [&] {
        const size_t dpiBand = static_cast<size_t>(DpiBand(g_dpiX));
        const test::ClientPixels shot = test::CaptureClientAsPainted(w.hwnd);
        shown.push_back({g_model.currentChannel,
                         test::PictureMismatch(shot, w.hwnd, lamp, res::BAND_FLAT_BITMAPS[dpiBand]),
                         test::PictureMismatch(shot, w.hwnd, lamp, res::BAND_NOT_FLAT_BITMAPS[dpiBand])});
    };
    auto select = [&](int channel) -> std::vector<UiScript::Step> {
        // Clicks the channel's button and waits until the model's current channel is that one. It
        // then pauses and photographs.
        return {Do([&w, channel] { test::PostClick(w.hwnd, res::CHANNEL_BUTTON_IDS[static_cast<size_t>(channel)]); }),
                WaitFor([channel] { return g_model.currentChannel == channel; }, 5000),
                // two graph syncs: anything they would repaint has been
                Pause(300), Do(look)};
    };
    std::vector<UiScript::Step> steps = {
        // +3 dB on CH1 band 5 the way the slider sets it; the graph sync then
        // takes it into the graph's copies, as it does in use.
        Do([&] {
            ::SendDlgItemMessageW(w.hwnd, slider, TBM_SETPOS, TRUE, 120);
            ::PostMessageW(w.hwnd, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 120),
                           reinterpret_cast<LPARAM>(::GetDlgItem(w.hwnd, slider)));
        }),
        WaitFor(
            [&] {
                // Both values are read under the model's mutex, so the pair comes from one moment.
                // The result is kept in graphInStep so the test can tell afterwards whether the
                // wait ended with both at 120.
                std::lock_guard lock(w.dlg->Link().ModelMutex());
                return graphInStep = g_model.eqGain[0][band] == 120 && g_model.graphEqGain[0][band] == 120;
            },
            5000),
        Pause(300),
        Do(look),
    };
    // Shows CH2, then CH1 again, so three photographs are taken in all: CH1 after the change, then
    // CH2, then CH1.
    for (int channel : {1, 0})
        for (auto& step : select(channel)) steps.push_back(std::move(step));
    w.Run(std::move(steps));

    REQUIRE(graphInStep);
    REQUIRE(shown.size() == 3);
    // CH2 was never touched, so its band stays flat at 150. Its lamp must therefore match the flat
    // picture, while CH1's lamp, at raw 120, matches the other.
    CHECK(g_model.eqGain[1][band] == 150);
    // Entries 0 and 2 are CH1 at raw 120, and entry 1 is CH2 at 150. "Lit" here means the not-flat
    // picture matched and the flat one did not.
    const bool litExpected[] = {true, false, true};
    for (size_t i = 0; i < shown.size(); ++i) {
        CAPTURE(shown[i].current);
        CHECK(shown[i].current == (i == 1 ? 1 : 0));
        if (litExpected[i]) {
            CHECK(shown[i].litMismatch == "");
            CHECK(shown[i].darkMismatch != "");
        } else {
            CHECK(shown[i].darkMismatch == "");
            CHECK(shown[i].litMismatch != "");
        }
    }
}
