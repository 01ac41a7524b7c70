// The delay tools under wine64: the calculator, Delay Group and Sub Setup
// opened from their buttons in the connected main window, driven by posted
// clicks and keys, their results seen in the window and on the wire; and the
// three dialogs photographed at every DPI band and in every language.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/messages.h"
#include "app_fixture.h"
#include "bitmap_marks.h"
#include "channels/delay_dialog_ids.h"
#include "channels/delay_dialog_layout.h"
#include "channels/win/delay_dialog_frame.h"
#include "channels/win/dialogdelaycale.h"
#include "channels/win/dialogdelaygroup.h"
#include "channels/win/dialogsubsetup.h"
#include "connected_window.h"
#include "model/delay_format.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using namespace kestra::test;

namespace {

// Indexed by band 0–4. The photograph test stores the entry in g_dpiX before building each dialog.
constexpr std::array<int, 5> BAND_DPI = {96, 120, 144, 168, 192};
// Searched for in CH2's unit button after group 1 is saved.
constexpr COLORREF GROUP1_COLOUR = RGB(207, 196, 1);
// Searched for in a channel button after Sub Setup: it must be found in CH6's button and absent
// from CH7's.
constexpr COLORREF MEMBER_RED = RGB(231, 0, 18);

// Adds, to the connected window fixture, the handle of the tool dialog most recently found by
// Open.
struct Tools : test::ConnectedWindow {
    HWND dialog = nullptr;

    // Copies one byte of the emulated processor's EqUser block out inside WithProcessor and
    // returns the copy.
    uint8_t EqUser(int i)
    {
        uint8_t b = 0;
        emulator.WithProcessor([&](emu::Processor& p) { b = p.EqUser()[static_cast<size_t>(i)]; });
        return b;
    }
    uint8_t EqUser3(int i)
    {
        uint8_t b = 0;
        emulator.WithProcessor([&](emu::Processor& p) { b = p.EqUser3()[static_cast<size_t>(i)]; });
        return b;
    }
    // Clicks a main-window button and waits for the dialog it opens.
    std::vector<UiScript::Step> Open(int button)
    {
        // dialog is cleared first so the previous tool's handle is never reused.
        return {Do([this, button] { dialog = nullptr; test::PostClick(hwnd, button); }),
                [this] {
                    const auto others = test::OtherVisibleDialogs(hwnd);
                    if (others.empty()) return false;
                    dialog = others.front();
                    return true;
                },
                Pause(80)};
    }
    // Done only once no dialog other than the main window is visible.
    UiScript::Step Closed() { return [this] { return test::OtherVisibleDialogs(hwnd).empty(); }; }
};

}  // namespace

TEST_CASE("delay tools in the connected window: calculator, Delay Group, Sub Setup and unit buttons, on the wire")
{
    Tools w;
    const int box1 = res::CALC_DISTANCE_IDS[0], box2 = res::CALC_DISTANCE_IDS[1], box3 = res::CALC_DISTANCE_IDS[2];
    // Everything the script observes. It is checked only after DoModal returns. The 0xFFFF
    // sentinels make an unreached step fail its comparison with 0.
    struct Seen {
        std::string afterEnter, keptCh1, keptCh2;
        bool openAfterEnter = false, openAfterCalc = false;
        std::array<std::string, 4> delays;
        std::array<uint8_t, 4> delayBytes{};
        LRESULT hitCalc = 0, hitGroup = 0, hitSub = 0;
        uint16_t groupsAfterEsc = 0xFFFF, groupsAfterClose = 0xFFFF, currentAfterClose = 0xFFFF, groupAfterOk = 0;
        std::array<bool, 3> faces{};
        int currentAfterOk = -1;
        bool chosenDrawn = false, unitColoured = false, ch1UnitPlain = true;
        std::array<uint8_t, 2> group1Bytes{};
        int ch2AfterUp = -1, ch4AfterUp = -1;
        std::array<uint8_t, 4> movedBytes{};
        uint16_t subAfterClose = 0xFFFF;
        std::array<uint8_t, 2> subBytes{};
        uint8_t ch5Level = 0, ch6Level = 0;
        bool memberRed = false, otherRed = true;
        std::array<std::string, 4> unitTexts;
        std::array<std::string, 4> unitExpected;
        int keptHigh = -1;
        std::string keptClamped;
    } s;

    // The read-back steps come first, so every tool opens over a fully loaded window.
    std::vector<UiScript::Step> steps = w.UntilReadBack();
    const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    // The processor's log of what each window write changed, from here on.
    add({w.RecordLog()});

    // The calculator: Enter commits a box and leaves the dialog open; "Delay Calc" sets every delay.
    add(w.Open(IDC_DELAY_CALC));
    add({Do([&] {
             // HTCAPTION from a hit test on the dialog's body means the body drags the window,
             // which is checked for all three tools.
             s.hitCalc = HitBody(w.dialog);
             ::SetDlgItemTextW(w.dialog, box1, L"6.25");
             // Enter commits box 1, reformatting "6.25" to "6.250", and leaves the dialog open.
             PostKey(::GetDlgItem(w.dialog, box1), VK_RETURN);
         }),
         Pause(80),
         Do([&] {
             s.afterEnter = ItemText(w.dialog, box1);
             s.openAfterEnter = ::IsWindowVisible(w.dialog) != 0;
             ::SetDlgItemTextW(w.dialog, box2, L"3.125");
             PostKey(::GetDlgItem(w.dialog, box2), VK_RETURN);
             ::SetDlgItemTextW(w.dialog, box3, L"0");
             PostKey(::GetDlgItem(w.dialog, box3), VK_RETURN);
         }),
         Pause(60), Do([&] { test::PostClick(w.dialog, IDC_CALC_RUN); }), Pause(100),
         Do([&] {
             s.openAfterCalc = ::IsWindowVisible(w.dialog) != 0;
             // Expected afterwards: "0.000", "3.125", "6.250", "6.250" in the main window's first
             // four delay boxes.
             for (size_t c = 0; c < 4; ++c) s.delays[c] = ItemText(w.hwnd, res::DELAY_EDIT_IDS[c]);
             test::PostClick(w.dialog, IDCANCEL);
         }),
         w.Closed(),
         WaitFor([&] { return w.EqUser(5) == 0x2C; }, 5000),
         Do([&] { for (int i = 0; i < 4; ++i) s.delayBytes[static_cast<size_t>(i)] = w.EqUser(2 + i); })});
    // Opened again: the distances of the last calculation; Esc closes it.
    add(w.Open(IDC_DELAY_CALC));
    add({Do([&] {
             // Reopened, the boxes show the distances of the last calculation, not defaults.
             s.keptCh1 = ItemText(w.dialog, box1);
             s.keptCh2 = ItemText(w.dialog, box2);
             PostKey(w.dialog, VK_ESCAPE);
         }),
         w.Closed()});

    // Delay Group: CH7 into group 1, group 3 selected (CH7 now locked), group 1
    // deleted (current, empty, CH7 free again), each as its buttons draw it;
    // then Esc, and a toggle with the close button: nothing changes.
    const auto shows = [&](int id, int bitmap) {
        // Each call takes a fresh capture, so every face check sees the dialog as it stands after
        // the preceding click.
        return ShowsInMiddle(CaptureClientAsPainted(w.dialog), ChildRect(w.dialog, id), BitmapCentre(bitmap));
    };
    const int ch7 = res::DG_CHANNEL_BUTTON_IDS[6], row1 = res::DG_GROUP_BUTTON_IDS[0], row3 = res::DG_GROUP_BUTTON_IDS[2];
    add(w.Open(IDC_DELAY_GROUP));
    // After each step the three buttons' faces are compared with bitmap ids chosen for that stage.
    add({Do([&] { s.hitGroup = HitBody(w.dialog); PostClick(w.dialog, ch7); }), Pause(60),
         Do([&] { s.faces[0] = shows(ch7, 934) && shows(row1, 939) && shows(row3, 940); PostClick(w.dialog, row3); }),
         Pause(60),
         Do([&] {
             s.faces[1] = shows(ch7, 935) && shows(row1, 940) && shows(row3, 939);
             PostClick(w.dialog, res::DG_DELETE_BUTTON_IDS[0]);
         }),
         Pause(60),
         Do([&] { s.faces[2] = shows(ch7, 936) && shows(row1, 939) && shows(row3, 940); PostKey(w.dialog, VK_ESCAPE); }),
         w.Closed(), Do([&] { s.groupsAfterEsc = g_model.delayGroups[0]; })});
    add(w.Open(IDC_DELAY_GROUP));
    // A toggle followed by the close button also leaves the groups at 0.
    add({Do([&] { PostClick(w.dialog, ch7); }), Pause(60), Do([&] { PostClick(w.dialog, IDCANCEL); }), w.Closed(),
         Do([&] { s.groupsAfterClose = g_model.delayGroups[0]; s.currentAfterClose = g_model.currentDelayGroup; })});
    // {CH2, CH4} and Save.
    add(w.Open(IDC_DELAY_GROUP));
    // CH2 and CH4 are indices 1 and 3, so saving gives mask 0x000A = bit 1 | bit 3.
    add({Do([&] { test::PostClick(w.dialog, res::DG_CHANNEL_BUTTON_IDS[1]); }), Pause(40),
         Do([&] { test::PostClick(w.dialog, res::DG_CHANNEL_BUTTON_IDS[3]); }), Pause(100),
         Do([&] {
             const test::ClientPixels shot = test::CaptureClientAsPainted(w.dialog);
             shot.SavePng(test::ShotPath("delay_group_connected"));
             s.chosenDrawn = test::ShowsInMiddle(shot, test::ChildRect(w.dialog, res::DG_CHANNEL_BUTTON_IDS[1]),
                                                 test::BitmapCentre(res::DIALOG_CHOSEN_BITMAPS[0]));
             test::PostClick(w.dialog, IDOK);
         }),
         w.Closed(), Pause(100),
         Do([&] {
             s.groupAfterOk = g_model.delayGroups[0];
             s.currentAfterOk = g_model.currentDelayGroup;
             const test::ClientPixels shot = test::CaptureClientAsPainted(w.hwnd);
             // After saving, CH2's unit button carries the group 1 colour and CH1's does not.
             s.unitColoured = AnyPixel(shot, test::ChildRect(w.hwnd, res::DELAY_UNIT_BUTTON_IDS[1]), GROUP1_COLOUR);
             s.ch1UnitPlain = !AnyPixel(shot, test::ChildRect(w.hwnd, res::DELAY_UNIT_BUTTON_IDS[0]), GROUP1_COLOUR);
         }),
         WaitFor([&] { return w.EqUser3(5) == 0x0A; }, 5000),
         Do([&] { s.group1Bytes = {w.EqUser3(4), w.EqUser3(5)}; }),
         // An arrow step on CH2's box moves CH4 with it.
         Do([&] { ::PostMessageW(::GetDlgItem(w.hwnd, res::DELAY_EDIT_IDS[1]), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); }),
         Pause(50), Do([&] { PostKey(::GetDlgItem(w.hwnd, res::DELAY_EDIT_IDS[1]), VK_UP); }), Pause(80),
         Do([&] { s.ch2AfterUp = g_model.delay[1].GetValue(); s.ch4AfterUp = g_model.delay[3].GetValue(); }),
         WaitFor([&] { return w.EqUser(7) == 0x2D; }, 5000),
         // CH2's bytes 2-3, CH4's 6-7
         Do([&] { s.movedBytes = {w.EqUser(2), w.EqUser(3), w.EqUser(6), w.EqUser(7)}; })});

    // Sub Setup: the close button discards; {CH5, CH6} with OK gives CH6 CH5's level.
    add({Do([&] { test::EditModel(*w.dlg, [](Model& m) { m.channelGain[4] = 100; }); w.dlg->RefreshChannelStrip(); })});
    add(w.Open(IDC_SUB_SETUP));
    // CH8 toggled, then the close button: the mask must stay 0.
    add({Do([&] { s.hitSub = HitBody(w.dialog); test::PostClick(w.dialog, res::SUB_CHANNEL_BUTTON_IDS[7]); }), Pause(40),
         Do([&] { test::PostClick(w.dialog, IDCANCEL); }), w.Closed(),
         Do([&] { s.subAfterClose = g_model.subSetupMask; })});
    add(w.Open(IDC_SUB_SETUP));
    // CH5 and CH6 are indices 4 and 5, giving mask 0x0030.
    add({Do([&] { test::PostClick(w.dialog, res::SUB_CHANNEL_BUTTON_IDS[4]); }), Pause(40),
         Do([&] { test::PostClick(w.dialog, res::SUB_CHANNEL_BUTTON_IDS[5]); }), Pause(60),
         Do([&] { test::PostClick(w.dialog, IDOK); }), w.Closed(), Pause(100),
         Do([&] {
             const test::ClientPixels shot = test::CaptureClientAsPainted(w.hwnd);
             s.memberRed = AnyPixel(shot, test::ChildRect(w.hwnd, res::CHANNEL_BUTTON_IDS[5]), MEMBER_RED);
             s.otherRed = AnyPixel(shot, test::ChildRect(w.hwnd, res::CHANNEL_BUTTON_IDS[6]), MEMBER_RED);
         }),
         WaitFor([&] { return w.EqUser3(3) == 0x30 && w.EqUser(17) == 100; }, 5000),
         Do([&] {
             s.subBytes = {w.EqUser3(2), w.EqUser3(3)};
             s.ch5Level = w.EqUser(16);
             s.ch6Level = w.EqUser(17);
         })});

    // The unit buttons: ms, cm, in, ms; any of the sixteen does it.
    for (int click = 0; click < 4; ++click) {
        // Each pass reads CH2's text and compares it with FormatDelay in unit click % 3. Passes
        // 0–2 then click unit buttons 0, 5 and 10, so the reads go ms, cm, in, ms.
        add({Do([&, click] {
                 std::string t;
                 FormatDelay(g_model.delay[1].GetValue(), t, click % 3);
                 s.unitExpected[static_cast<size_t>(click)] = t;
                 s.unitTexts[static_cast<size_t>(click)] = ItemText(w.hwnd, res::DELAY_EDIT_IDS[1]);
                 if (click < 3) test::PostClick(w.hwnd, res::DELAY_UNIT_BUTTON_IDS[static_cast<size_t>(click * 5)]);
             }),
             Pause(80)});
    }
    // A distance kept under 850 steps opens under 600 as the last step, 599.
    add({Do([&] {
        // A calculator result of 800 for channel 6 is stored while maxDelay is 850. With maxDelay
        // then 600, the reopened box shows 599 steps. At the 48 steps per ms that 150 for 3.125
        // gives, that is 12.479.
        EditModel(*w.dlg, [](Model& m) { m.maxDelay = 850; });
        ::SendMessageW(w.hwnd, WM_DELAY_CALC_RESULT, 5, static_cast<LPARAM>(800u << 16));
        s.keptHigh = w.dlg->DelayCalcValues()[5];
        EditModel(*w.dlg, [](Model& m) { m.maxDelay = 600; m.delayUnit = DELAY_UNIT_MS; });
    })});
    add(w.Open(IDC_DELAY_CALC));
    add({Do([&] { s.keptClamped = ItemText(w.dialog, res::CALC_DISTANCE_IDS[5]); PostClick(w.dialog, IDCANCEL); }),
         w.Closed()});
    // The last step closes the main window so DoModal returns.
    steps.push_back([&] { ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0); return true; });

    UiScript script(&w.hwnd, std::move(steps), 60000);
    w.dlg->DoModal();
    // Stops the log started by RecordLog and returns the lines recorded in between.
    const std::vector<std::string> told = w.StopLog();
    CHECK_FALSE(script.TimedOut());
    // On failure, reports how far the script got.
    CAPTURE(script.StepReached());

    CHECK(s.afterEnter == "6.250");
    CHECK(s.openAfterEnter);
    CHECK(s.openAfterCalc);
    CHECK(s.delays == std::array<std::string, 4>{"0.000", "3.125", "6.250", "6.250"});
    CHECK(s.delayBytes == std::array<uint8_t, 4>{0x00, 0x96, 0x01, 0x2C});
    CHECK(s.keptCh1 == "6.250");
    CHECK(s.keptCh2 == "3.125");
    CHECK(s.hitCalc == HTCAPTION);
    CHECK(s.hitGroup == HTCAPTION);
    CHECK(s.hitSub == HTCAPTION);

    CHECK(s.faces == std::array<bool, 3>{true, true, true});
    CHECK(s.groupsAfterEsc == 0);
    CHECK(s.groupsAfterClose == 0);
    CHECK(s.currentAfterClose == 0);
    CHECK(s.groupAfterOk == 0x000A);
    CHECK(s.currentAfterOk == 0);
    CHECK(s.chosenDrawn);
    CHECK(s.unitColoured);
    CHECK(s.ch1UnitPlain);
    CHECK(s.group1Bytes == std::array<uint8_t, 2>{0x00, 0x0A});
    CHECK(s.ch2AfterUp == 151);
    CHECK(s.ch4AfterUp == 301);
    CHECK(s.movedBytes == std::array<uint8_t, 4>{0x00, 0x97, 0x01, 0x2D});

    CHECK(s.subAfterClose == 0);
    CHECK(s.subBytes == std::array<uint8_t, 2>{0x00, 0x30});
    CHECK(s.ch5Level == 100);
    CHECK(s.ch6Level == s.ch5Level);
    CHECK(s.memberRed);
    CHECK_FALSE(s.otherRed);

    CHECK(s.unitTexts == s.unitExpected);
    CHECK(s.unitTexts[3] == s.unitTexts[0]);
    CHECK(s.unitTexts[1] != s.unitTexts[0]);
    // The wire as the processor's log tells it.
    const auto toldOnce = [&](const std::string& line) {
        // Each expected line must appear exactly once, so a duplicated write fails as surely as a
        // missing one.
        return std::count(told.begin(), told.end(), "-- " + line) == 1;
    };
    for (const char* line : {"CH2 delay low byte 150", "CH3 delay high byte 1", "CH3 delay low byte 44",
                             "delay group 1 mask 0x000A", "CH2 delay low byte 151", "CH4 delay low byte 45",
                             "sub setup mask 0x0030", "CH6 level byte 100"}) {
        CAPTURE(line);
        CHECK(toldOnce(line));
    }
    CHECK(s.keptHigh == 800);
    CHECK(s.keptClamped == "12.479");
}

namespace {

// Runs one of the delay tools' dialogs alone at a band, checks every control
// stands where its layout puts it, and photographs it.
template <typename Dialog>
void Photograph(Dialog& dialog, const DialogLayout& layout, const std::string& name)
{
    HWND hwnd = nullptr;
    std::vector<std::string> misplaced;
    SIZE client{};
    UiScript script(&hwnd, {
        [&] { hwnd = dialog.GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        Pause(100),
        [&] {
            RECT c{};
            ::GetClientRect(hwnd, &c);
            client = {c.right, c.bottom};
            // Every place in the layout is compared field by field, position, size and visibility.
            // The id of any control that differs is collected, so one failure lists them all.
            for (const DialogPlace& p : layout.places) {
                const HWND item = ::GetDlgItem(hwnd, p.id);
                const RECT r = test::ChildRect(hwnd, p.id);
                const bool shown = item && ::IsWindowVisible(item);
                if (r.left != p.rect.x || r.top != p.rect.y || r.right - r.left != p.rect.w ||
                    r.bottom - r.top != p.rect.h || shown != p.visible)
                    misplaced.push_back(std::to_string(p.id));
            }
            test::CaptureClientAsPainted(hwnd).SavePng(test::ShotPath(name));
            ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
    }, 10000);
    dialog.DoModal();
    CAPTURE(name);
    CHECK_FALSE(script.TimedOut());
    CHECK(misplaced.empty());
    CHECK(client.cx == layout.client.cx);
    CHECK(client.cy == layout.client.cy);
}

}  // namespace

TEST_CASE("the delay tools' dialogs at every band in Chinese and at 96 dpi in every language")
{
    struct Shot {
        int band;
        LANGID language;
        int deviceType;
    };
    std::vector<Shot> shots;
    // Every band for both 16 and 6 channels under LANGID 2052. Band 0 under four other LANGIDs and
    // one band-4 run at 12 channels follow.
    for (int band = 0; band < 5; ++band) {
        shots.push_back({band, 2052, DEVICE_16CH});
        shots.push_back({band, 2052, DEVICE_6CH});
    }
    for (LANGID language : {1033, 1031, 1036, 1040}) shots.push_back({0, language, DEVICE_16CH});
    shots.push_back({4, 1033, DEVICE_12CH});

    ChannelNames names;
    for (int c = 0; c < CHANNEL_COUNT; ++c) names[static_cast<size_t>(c)] = "CH" + std::to_string(c + 1);
    // A non-ASCII name for CH2, so the dialogs draw it too.
    names[1] = "左前";
    uint16_t masks[CHANNEL_COUNT] = {};
    // Group 1 holds CH2 and CH4 (0x000A); group 3 holds CH1 and CH5 (0x0011).
    masks[0] = 0x000A;
    masks[2] = 0x0011;
    // g_dpiX is global and is restored after the loop so later tests see the original value.
    const int savedDpi = g_dpiX;
    for (const Shot& shot : shots) {
        CAPTURE(shot.band);
        CAPTURE(shot.language);
        CAPTURE(shot.deviceType);
        test::PrepareProcess(shot.language);
        test::FreshModel();
        g_model.deviceType = shot.deviceType;
        g_model.delayUnit = DELAY_UNIT_CM;
        g_dpiX = BAND_DPI[static_cast<size_t>(shot.band)];
        // Read after g_dpiX is set, so the close button's size matches this band.
        const LayoutSize close = DelayDialogCloseSize();
        const std::string tag = "_band" + std::to_string(shot.band) + "_" + std::to_string(shot.language) + "_type" +
                                std::to_string(shot.deviceType);
        {
            DialogDelayGroup group(names, 0, masks);
            Photograph(group, DelayGroupLayout(shot.band, shot.deviceType, close), "delay_group" + tag);
        }
        // Six-channel shots photograph only Delay Group.
        if (shot.deviceType == DEVICE_6CH) continue;
        {
            DialogSubSetup sub(names, 0x0030);
            Photograph(sub, SubSetupLayout(shot.band, shot.deviceType, close), "sub_setup" + tag);
        }
        {
            CDialogDelayCale calc(names);
            Distances d{};
            // Distances of 300 and 150 for CH1 and CH2 give the calculator filled boxes to draw.
            d[0] = 300;
            d[1] = 150;
            calc.SetDistances(d);
            Photograph(calc, DelayCalcLayout(shot.band, shot.deviceType, close), "delay_calc" + tag);
        }
    }
    g_dpiX = savedDpi;
    // Resets the process language to 1033 after the loop changed it for each shot.
    test::PrepareProcess(1033);
}
