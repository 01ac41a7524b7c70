// The main window's entry boxes under wine64, driven by posted messages so
// that every key takes its real way through the pre-translation: typed texts
// committed or refused, focus moves, commits on focus loss, the wheel, and
// the values reaching the processor.
#include <doctest/doctest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "app_fixture.h"
#include "connected_window.h"
#include "framework/app.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "model/blocks.h"
#include "model/values.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"

using kestra::CKestraDlg;
using kestra::test::ConnectedWindow;
using kestra::test::Do;
using kestra::test::ItemText;
using kestra::test::ProcessorBlocks;
using kestra::test::ProcessorModel;
using kestra::test::Pause;
using kestra::test::UiScript;
namespace res = kestra::res;

namespace {

// The posted input of a user at the keyboard and the mouse.
struct Input {
    // A pointer to the HWND lets Input exist before the window does; the script's first step fills
    // it in.
    HWND* window;

    HWND Item(int id) const { return ::GetDlgItem(*window, id); }
    // Only the press is posted, at client point (2, 2), and no release follows.
    void Click(int id) const { ::PostMessageW(Item(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); }
    void Key(int id, WPARAM key) const
    {
        ::PostMessageW(Item(id), WM_KEYDOWN, key, 1);
        ::PostMessageW(Item(id), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }
    // Used for arrows and Page Down that move the focus, where only the press is sent.
    void KeyDown(int id, WPARAM key) const { ::PostMessageW(Item(id), WM_KEYDOWN, key, 1); }
    void Wheel(int id, int delta) const
    {
        ::PostMessageW(Item(id), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
    }
    // Types over the whole text (a user's typing after a click that selected it all).
    void Type(int id, const wchar_t* text) const { ::SetWindowTextW(Item(id), text); }
    // Gives 0 when no window has the focus.
    int Focused() const { return ::GetDlgCtrlID(::GetFocus()); }
    bool AllSelected(int id) const
    {
        DWORD start = 0, end = 0;
        ::SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // An empty box never counts as all selected.
        return start == 0 && end == static_cast<DWORD>(::GetWindowTextLengthW(Item(id))) && end > 0;
    }
    int SliderPos(int id) const { return static_cast<int>(::SendMessageW(Item(id), TBM_GETPOS, 0, 0)); }
    std::string Text(int id) const { return ItemText(*window, id); }
};

// Index 4 is the fifth band, and every band id below uses the same index.
constexpr int FREQ5 = res::BAND_FREQ_EDIT_IDS[4];
constexpr int FREQ6 = res::BAND_FREQ_EDIT_IDS[5];
constexpr int GAIN5 = res::BAND_GAIN_EDIT_IDS[4];
constexpr int Q5 = res::BAND_Q_EDIT_IDS[4];

// The connected window as the tests below drive it: its boxes by id, and the
// model the program edits.
struct ConnectedBoxes : ConnectedWindow {
    // Built on the base's hwnd, which the fixture fills as the window comes up.
    const Input in{&hwnd};
    kestra::Model& m = kestra::g_model;
};

}  // namespace

TEST_CASE("the main window's entry boxes: commits, refusals, focus moves, the wheel")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    kestra::FakeHidTransport hid;
    // Only a fake HID transport backs the window; this case starts no emulator, so nothing is
    // checked on a processor here.
    auto dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(kestra::test::DeadPort(), hid));
    CWinApp app;
    app.m_pMainWnd = dlg.get();
    HWND hwnd = nullptr;
    const Input in{&hwnd};
    const kestra::Model& m = kestra::g_model;

    // All observations are made inside the modal loop and only checked after DoModal returns. The
    // -1 starting values show which steps were never reached.
    struct Seen {
        std::string gainText, freqTyped, freqLeft, qText, qStepped, levelText, masterText, delayText;
        bool gainSelected = false, freqNextSelected = false;
        int gainSlider = -1, levelSlider = -1, gainRaw = -1, freqHz = -1, qIndex = -1, level = -1, master = -1;
        int afterRight = 0, afterWrap = 0, afterThreePageDowns = 0, afterDelayRight = 0, afterLevelLeft = 0;
        int afterDisabledPageDown = 0, afterWheels = -1, afterWheelUnfocused = -1, delay = -1;
    } seen;

    // The first step polls until the dialog exists and is visible, and stores its HWND where Input
    // reads it.
    UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        // A typed gain: Enter stores it, shows it in its normal form, all selected, and moves the slider.
        Do([&] { in.Click(GAIN5); }), Pause(50),
        Do([&] { in.Type(GAIN5, L"3"); in.Key(GAIN5, VK_RETURN); }), Pause(80),
        Do([&] {
            // The typed "3" is stored as raw 120 and shown back as "3.0", all selected, with the
            // slider also at 120.
            seen.gainText = in.Text(GAIN5);
            seen.gainSelected = in.AllSelected(GAIN5);
            seen.gainSlider = in.SliderPos(res::BAND_SLIDER_IDS[4]);
            seen.gainRaw = m.eqGain[0][4];
        }),
        // The wheel steps only the focused box and only by one notch.
        Do([&] { in.Wheel(GAIN5, 120); in.Wheel(GAIN5, 240); in.Wheel(GAIN5, 30); in.Wheel(Q5, 120); }), Pause(80),
        Do([&] { seen.afterWheels = m.eqGain[0][4]; seen.afterWheelUnfocused = m.eqQIndex[0][4]; }),
        // A typed frequency with a leading zero stays as typed until the focus leaves.
        Do([&] { in.Click(FREQ5); }), Pause(50),
        Do([&] { in.Type(FREQ5, L"0500"); in.Key(FREQ5, VK_RETURN); }), Pause(80),
        Do([&] { seen.freqTyped = in.Text(FREQ5); seen.freqHz = m.eqFreq[0][4]; in.KeyDown(FREQ5, VK_RIGHT); }),
        Pause(80),
        Do([&] {
            // Leaving by Right reformats "0500" to "500", moves the focus to the next band's
            // frequency box and selects all of its text.
            seen.freqLeft = in.Text(FREQ5);
            seen.afterRight = in.Focused();
            seen.freqNextSelected = in.AllSelected(FREQ6);
        }),
        Do([&] { in.Click(res::BAND_FREQ_EDIT_IDS[30]); }), Pause(50),
        Do([&] { in.KeyDown(res::BAND_FREQ_EDIT_IDS[30], VK_RIGHT); }), Pause(50),
        Do([&] { seen.afterWrap = in.Focused(); in.Click(GAIN5); }), Pause(50),
        // Page Down three times comes back to the gain box: frequency, Q, gain.
        Do([&] { in.KeyDown(GAIN5, VK_NEXT); }), Pause(40),
        Do([&] { in.KeyDown(FREQ5, VK_NEXT); }), Pause(40),
        Do([&] { in.KeyDown(Q5, VK_NEXT); }), Pause(40),
        Do([&] { seen.afterThreePageDowns = in.Focused(); }),
        // A Q between two steps is kept as typed; the next step up is the table's next.
        Do([&] { in.Click(Q5); }), Pause(50),
        Do([&] { in.Type(Q5, L"4.35"); in.Key(Q5, VK_RETURN); }), Pause(80),
        Do([&] { seen.qText = in.Text(Q5); seen.qIndex = m.eqQIndex[0][4]; in.Key(Q5, VK_UP); }), Pause(80),
        Do([&] { seen.qStepped = in.Text(Q5); }),
        // A disabled target leaves the focus where it was.
        Do([&] { ::EnableWindow(in.Item(FREQ5), FALSE); in.Click(GAIN5); }), Pause(50),
        Do([&] { in.KeyDown(GAIN5, VK_NEXT); }), Pause(50),
        Do([&] { seen.afterDisabledPageDown = in.Focused(); ::EnableWindow(in.Item(FREQ5), TRUE); }),
        // A level typed and left by an arrow key is committed by the loss of the focus.
        Do([&] { in.Click(res::GAIN_EDIT_IDS[2]); }), Pause(50),
        Do([&] { in.Type(res::GAIN_EDIT_IDS[2], L"-12.5"); in.KeyDown(res::GAIN_EDIT_IDS[2], VK_LEFT); }), Pause(80),
        Do([&] {
            seen.afterLevelLeft = in.Focused();
            seen.levelText = in.Text(res::GAIN_EDIT_IDS[2]);
            seen.level = m.channelGain[2];
            seen.levelSlider = in.SliderPos(res::LEVEL_SLIDER_IDS[2]);
        }),
        // The delay row: CH4's right neighbour is CH5's box, 1007.
        Do([&] { in.Click(res::DELAY_EDIT_IDS[3]); }), Pause(50),
        Do([&] { in.Type(res::DELAY_EDIT_IDS[3], L"1"); in.Key(res::DELAY_EDIT_IDS[3], VK_RETURN); }), Pause(50),
        Do([&] { in.KeyDown(res::DELAY_EDIT_IDS[3], VK_RIGHT); }), Pause(50),
        Do([&] { seen.afterDelayRight = in.Focused(); seen.delay = m.delay[3].GetValue(); seen.delayText = in.Text(res::DELAY_EDIT_IDS[3]); }),
        // The master box left with a typed text.
        Do([&] { in.Click(IDC_MASTER_EDIT); }), Pause(50),
        Do([&] { in.Type(IDC_MASTER_EDIT, L"-5d"); in.Click(GAIN5); }), Pause(80),
        Do([&] { seen.master = m.masterVolume; seen.masterText = in.Text(IDC_MASTER_EDIT); }),
        Do([&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); }),
    }, 20000);
    // Runs the dialog's own loop; the script's steps run inside it until the final WM_CLOSE.
    dlg->DoModal();
    app.m_pMainWnd = nullptr;

    CHECK_FALSE(script.TimedOut());
    CHECK(seen.gainRaw == 120);
    CHECK(seen.gainText == "3.0");
    CHECK(seen.gainSelected);
    CHECK(seen.gainSlider == 120);
    // The three wheel messages on the focused gain box (120, 240, 30) move it by one step in
    // total, from 120 to 119. The Q box, which had no focus, keeps its default index.
    CHECK(seen.afterWheels == 119);
    CHECK(seen.afterWheelUnfocused == kestra::DEFAULT_BAND_Q_INDEX);
    CHECK(seen.freqHz == 500);
    CHECK(seen.freqTyped == "0500");
    CHECK(seen.freqLeft == "500");
    CHECK(seen.afterRight == FREQ6);
    CHECK(seen.freqNextSelected);
    // Right from the 31st band's frequency box wraps to the first band's.
    CHECK(seen.afterWrap == res::BAND_FREQ_EDIT_IDS[0]);
    CHECK(seen.afterThreePageDowns == GAIN5);
    CHECK(seen.qText == "4.35");
    // "4.35" keeps its typed text and is stored as index 88, and one Up step shows "4.54".
    CHECK(seen.qIndex == 88);
    CHECK(seen.qStepped == "4.54");
    CHECK(seen.afterDisabledPageDown == GAIN5);
    // Left moves from the third level box to the second, and the focus loss commits "-12.5" as
    // 125, shown as "-12.5dB" with the slider at 125.
    CHECK(seen.afterLevelLeft == res::GAIN_EDIT_IDS[1]);
    CHECK(seen.level == 125);
    CHECK(seen.levelText == "-12.5dB");
    CHECK(seen.levelSlider == 125);
    // A typed "1" becomes 48 and is shown as "1.000".
    CHECK(seen.delay == 48);
    CHECK(seen.delayText == "1.000");
    CHECK(seen.afterDelayRight == 1007);
    // "-5d" left by a click is stored as 5 and shown as "-5dB".
    CHECK(seen.master == 5);
    CHECK(seen.masterText == "-5dB");
}

TEST_CASE_FIXTURE(ConnectedBoxes, "typed values reach the processor, linked channels included; a refused text sends nothing")
{

    // The id and the text are captured by value because these lambdas run long after the loop's
    // bindings are gone.
    auto enter = [&](int id, const wchar_t* text) {
        return std::vector<UiScript::Step>{Do([&, id] { in.Click(id); }), Pause(30),
                                           Do([&, id, text] { in.Type(id, text); in.Key(id, VK_RETURN); }), Pause(30)};
    };
    std::unique_ptr<kestra::Model> arrived;
    std::vector<uint8_t> beforeRefused, afterRefused;
    bool arrivedInTime = false;
    // The window is connected and read back before any box is touched.
    std::vector<UiScript::Step> steps = UntilReadBack();
    steps.push_back(Do([&] {
            // CH1 and CH3 share their settings; CH1 and CH2 are bridged for the level and delay.
            for (int& g : m.linkGroups) g = 0;
            // Gain 150 makes the typed "3" (raw 120) a real change, and RefreshEqControls shows
            // the new model in the boxes before typing starts.
            m.linkGroups[0] = 0b101;
            for (int& b : m.bridgeMode) b = kestra::BRIDGE_OFF;
            m.bridgeMode[0] = kestra::BRIDGE_BASIS_FIRST;
            m.currentChannel = 0;
            m.eqGain[0][4] = 150;
            m.delayGroups[0] = 0;
            dlg->RefreshEqControls();
        }));
    for (auto [id, text] : std::initializer_list<std::pair<int, const wchar_t*>>{
             {GAIN5, L"3"}, {FREQ5, L"0321"}, {Q5, L"4.35"}, {IDC_HPF_FREQ, L"150"}, {IDC_LPF_FREQ, L"9000"},
             {res::GAIN_EDIT_IDS[1], L"-12.5"}, {IDC_MASTER_EDIT, L"-5"}, {res::DELAY_EDIT_IDS[1], L"1"}}) {
        auto more = enter(id, text);
        steps.insert(steps.end(), more.begin(), more.end());
    }
    // The deadline is set when its step runs, so the three seconds count from then and not from
    // when the script was built.
    const auto deadline = std::make_shared<DWORD>(0);
    steps.push_back(Do([&] { *deadline = ::GetTickCount() + 3000; }));
    steps.push_back([&] {
        arrived = ProcessorModel(emulator);
        const kestra::Model& p = *arrived;
        // Every value must show up on both linked channels (indices 0 and 2) and, for level and
        // delay, on both bridged ones (0 and 1).
        arrivedInTime = p.eqGain[0][4] == 120 && p.eqGain[2][4] == 120 && p.eqFreq[0][4] == 321 &&
                        p.eqFreq[2][4] == 321 && p.eqQ[0][4] == 4.35 && p.eqQ[2][4] == 4.35 && p.hpfFreq[2] == 150 &&
                        p.lpfFreq[2] == 9000 && p.channelGain[1] == 125 && p.channelGain[0] == 125 &&
                        p.masterVolume == 5 && p.delay[1].GetValue() == 48 && p.delay[0].GetValue() == 48;
        // The step ends on either a match or the deadline; arrivedInTime records which one
        // happened.
        return arrivedInTime || ::GetTickCount() > *deadline;
    });
    // Whatever the read-back left to correct has gone out once the blocks stand still.
    steps.push_back(Do([&] { *deadline = ::GetTickCount() + 10000; }));
    // last and since live in shared_ptrs captured by value, so they persist from one poll of this
    // step to the next. The step ends once the blocks have stayed unchanged for 500 ms, or earlier
    // if the deadline has passed on a poll that saw no change.
    steps.push_back([&, last = std::make_shared<std::vector<uint8_t>>(), since = std::make_shared<DWORD>(0)] {
        std::vector<uint8_t> now = ProcessorBlocks(emulator);
        if (now != *last) {
            *last = std::move(now);
            *since = ::GetTickCount();
            return false;
        }
        if (::GetTickCount() - *since < 500 && ::GetTickCount() < *deadline) return false;
        // Taken as the baseline that the refused texts must leave untouched.
        beforeRefused = *last;
        return true;
    });
    for (auto [id, text] : std::initializer_list<std::pair<int, const wchar_t*>>{
             {GAIN5, L"16"}, {FREQ5, L"19"}, {Q5, L"11"}, {IDC_HPF_FREQ, L"1k"}, {res::GAIN_EDIT_IDS[1], L"5"},
             {IDC_MASTER_EDIT, L"-60"}, {res::DELAY_EDIT_IDS[1], L"-1"}}) {
        auto more = enter(id, text);
        steps.insert(steps.end(), more.begin(), more.end());
    }
    // The click takes the focus off the last box, so any commit on focus loss has happened before
    // the blocks are read 400 ms later.
    steps.push_back(Do([&] { in.Click(GAIN5); }));
    steps.push_back(Pause(400));
    steps.push_back(Do([&] {
        afterRefused = ProcessorBlocks(emulator);
        ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }));
    UiScript script(&hwnd, steps, 30000);
    dlg->DoModal();
    emulator.Stop();

    CHECK_FALSE(script.TimedOut());
    REQUIRE(arrived);
    CHECK(arrivedInTime);
    const kestra::Model& p = *arrived;
    CHECK(p.eqGain[0][4] == 120);
    CHECK(p.eqGain[2][4] == 120);
    // CH2 is outside the link group, so its gain must not follow.
    CHECK(p.eqGain[1][4] != 120);
    CHECK(p.eqFreq[2][4] == 321);
    // The comparison goes through QToRaw, so it is made on the raw value 435 rather than on a
    // double.
    CHECK(kestra::QToRaw(p.eqQ[2][4]) == 435);
    CHECK(p.hpfFreq[0] == 150);
    CHECK(p.lpfFreq[0] == 9000);
    CHECK(p.channelGain[0] == 125);
    CHECK(p.channelGain[1] == 125);
    CHECK(p.masterVolume == 5);
    CHECK(p.delay[1].GetValue() == 48);
    CHECK(p.delay[0].GetValue() == 48);
    REQUIRE(!beforeRefused.empty());
    REQUIRE(beforeRefused.size() == afterRefused.size());
    // Compared byte by byte, with CAPTURE naming the first index that differs.
    for (size_t i = 0; i < beforeRefused.size(); ++i) {
        CAPTURE(i);
        CHECK(beforeRefused[i] == afterRefused[i]);
    }
}

TEST_CASE_FIXTURE(ConnectedBoxes, "a value changed on the response graph shows in its box, focused, and reaches the processor")
{
    // What a drag leaves in the graph's own copy of the current channel: the
    // top row of the plot reads a little over +15 dB.
    auto dragged = [&]() -> kestra::GraphState& { return const_cast<kestra::GraphState&>(dlg->Graph().State()); };

    // These start at -2 so a step that never ran shows up.
    int bandOfQ30 = -2, bandAfterLowPass = -2, filterAfterLowPass = -2;
    std::string gainText, lowPassText;
    int focusAfterDrag = 0, sliderAfterDrag = -1;
    std::unique_ptr<kestra::Model> arrived;
    bool arrivedInTime = false;
    const auto deadline = std::make_shared<DWORD>(0);
    std::vector<UiScript::Step> steps = UntilReadBack();
    const std::vector<UiScript::Step> more = {
        Do([&] {
            for (int& g : m.linkGroups) g = 0;
            m.linkGroups[0] = 0b101;
            m.currentChannel = 0;
        }),
        // Boxes select their band or filter on the graph as they get the focus.
        Do([&] { in.Click(res::BAND_Q_EDIT_IDS[29]); }), Pause(50),
        Do([&] { bandOfQ30 = dlg->Graph().State().m_selBand; in.Click(IDC_LPF_FREQ); }), Pause(50),
        Do([&] {
            // Focusing the low-pass box leaves no band selected and selects filter 1.
            bandAfterLowPass = dlg->Graph().State().m_selBand;
            filterAfterLowPass = dlg->Graph().State().m_selFilter;
        }),
        // The graph holds the model before anything is dragged.
        [&] {
            // Polls until every band gain on the graph converts back to the model's raw gain and
            // the low-pass frequency matches, so the drag starts from the model.
            const std::vector<double> gains = dlg->Graph().GetBandGains();
            for (int b = 0; b < kestra::BAND_COUNT; ++b)
                if (kestra::RawGainFromGraph(gains[static_cast<size_t>(b)]) != m.eqGain[0][b]) return false;
            return dlg->Graph().GetLowPassFrequency() == m.lpfFreq[0];
        },
        Do([&] {
            dragged().m_gainDb[6] = 15.3;
            dragged().m_lpFreq = 5000;
        }),
        Pause(400),
        Do([&] {
            // After the pause, the 15.3 dB drag shows as "15.0" in band 7's box, stored raw as 0
            // with the slider at 0, and that box has the focus.
            gainText = in.Text(res::BAND_GAIN_EDIT_IDS[6]);
            lowPassText = in.Text(IDC_LPF_FREQ);
            focusAfterDrag = in.Focused();
            sliderAfterDrag = in.SliderPos(res::BAND_SLIDER_IDS[6]);
            *deadline = ::GetTickCount() + 3000;
        }),
        [&] {
            arrived = ProcessorModel(emulator);
            // Both linked channels must carry the dragged values.
            arrivedInTime = arrived->eqGain[0][6] == 0 && arrived->eqGain[2][6] == 0 && arrived->lpfFreq[0] == 5000 &&
                            arrived->lpfFreq[2] == 5000;
            return arrivedInTime || ::GetTickCount() > *deadline;
        },
        Do([&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); }),
    };
    steps.insert(steps.end(), more.begin(), more.end());
    UiScript script(&hwnd, steps, 30000);
    dlg->DoModal();
    emulator.Stop();

    CHECK_FALSE(script.TimedOut());
    CHECK(bandOfQ30 == 29);
    CHECK(bandAfterLowPass == kestra::SELECT_NONE);
    CHECK(filterAfterLowPass == 1);
    CHECK(m.eqGain[0][6] == 0);
    CHECK(m.eqGain[2][6] == 0);
    // CH2 is not linked to CH1 and keeps its own gain.
    CHECK(m.eqGain[1][6] != 0);
    CHECK(gainText == "15.0");
    CHECK(focusAfterDrag == res::BAND_GAIN_EDIT_IDS[6]);
    CHECK(sliderAfterDrag == 0);
    CHECK(lowPassText == "5000");
    REQUIRE(arrived);
    CHECK(arrivedInTime);
}
