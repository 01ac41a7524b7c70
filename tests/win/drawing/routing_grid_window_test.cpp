// The routing grid, its labels, the source combo box and the high-level
// mix-in switch in the connected main window under wine64, driven by posted
// messages, their effect read in the window and on the emulator's wire.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app_fixture.h"
#include "bitmap_marks.h"
#include "connected_window.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "routing/input_source.h"
#include "routing/mix_levels.h"
#include "tools/emulator/device_kind.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using namespace kestra::test;

namespace {

// Looks up a cell's control ID in the routing table by output row o and input column b; both are
// cast to size_t for std::array indexing.
int CellId(int o, int b) { return res::ROUTING_CELL_IDS[static_cast<std::size_t>(o)][static_cast<std::size_t>(b)]; }
int LabelId(int o, int b) { return res::ROUTING_LABEL_IDS[static_cast<std::size_t>(o)][static_cast<std::size_t>(b)]; }

// Puts the emulator's processor into the "12ch" device kind, so Until12Outputs can wait for the
// window's layout to report DEVICE_12CH before any step acts on the grid.
struct Grid : ConnectedWindow {
    explicit Grid(int dpi) : ConnectedWindow(dpi)
    {
        emulator.WithProcessor([](emu::Processor& p) { p.SetDevice(*emu::FindDeviceKind("12ch"), 220905); });
    }

    // Copies EqUser2 bytes 6 to 11, so element 1 is byte 7 and element 4 is byte 10, the Hi.8
    // routing of CH3 and CH4 that the first test checks.
    std::array<uint8_t, 6> RoutingBytesCh3Ch4()
    {
        std::array<uint8_t, 6> b{};
        emulator.WithProcessor([&](emu::Processor& p) { std::copy_n(p.EqUser2().begin() + 6, 6, b.begin()); });
        return b;
    }
    // Reads one EqUser2 byte through WithProcessor; the tests use it for byte 48, the high-level
    // mix-in switch and its level.
    uint8_t EqUser2(std::size_t i)
    {
        uint8_t b = 0;
        emulator.WithProcessor([&](emu::Processor& p) { b = p.EqUser2()[i]; });
        return b;
    }
    // Chooses an item of the source combo box as a click in its list would.
    void ChooseSource(int item)
    {
        // CB_SETCURSEL alone does not notify the parent, so a CBN_SELCHANGE is posted after it.
        // Item -1 clears the selection, which the first test uses to choose nothing.
        HWND combo = ::GetDlgItem(hwnd, IDC_INPUT_SOURCE);
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_INPUT_SOURCE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    }
    // The control's handle goes in lParam as a real notification carries it; for an ID with no
    // window, GetDlgItem gives null and lParam is 0.
    void PostNotify(int id, WORD code)
    {
        ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, id)));
    }
    // Waits for the read-back steps, then for a layout built for twelve outputs, before any grid
    // step runs.
    std::vector<UiScript::Step> Until12Outputs()
    {
        std::vector<UiScript::Step> steps = UntilReadBack();
        steps.push_back([this] { return dlg->LastLayout().deviceType == DEVICE_12CH; });
        return steps;
    }
    // True only when all 72 labels (12 outputs by 6 columns) read "Low." plus their column number,
    // e.g. column b = 0 reads "Low.1" on every output.
    bool LowLabels()
    {
        for (int o = 0; o < 12; ++o)
            for (int b = 0; b < 6; ++b)
                if (ItemText(hwnd, LabelId(o, b)) != "Low." + std::to_string(b + 1)) return false;
        return true;
    }
};

// The log is filled from the emulator's log callback; it is copied inside a WithProcessor call,
// the same way this file's other reads reach the emulator.
std::vector<std::string> Lines(Grid& w, const std::vector<std::string>& log)
{
    std::vector<std::string> copy;
    w.emulator.WithProcessor([&](emu::Processor&) { copy = log; });
    return copy;
}

}  // namespace

// A single script drives every step. Results are stored in Seen and checked only after DoModal
// returns, because the steps run inside the dialog's message loop.
TEST_CASE("routing grid in the connected window: source, labels, cells, label clicks and the mix-in switch on the wire")
{
    Grid w(96);
    struct Seen {
        bool lowLabels = false;
        std::string caption, hi7;
        int sourceAfterNoItem = 0;
        std::array<uint8_t, 6> bridged{}, restored{};
        int ch3AfterInert = -1, ch4AfterInert = -1;
        // Starts at 9 rather than 0 or 1, so a step that never ran cannot pass a check for either
        // value.
        uint8_t frozenOn = 9, auxOn = 9, captionOff = 9;
        uint8_t byte48On = 0, byte48Off = 0;
        bool switchFaceLit = false;
    } s;
    std::vector<std::string> log;
    std::vector<UiScript::Step> steps = w.Until12Outputs();
    // Appends one group of steps after the steps already queued, keeping the groups in order.
    const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };

    // Low Level from the combo box: the command, then the labels.
    add({Do([&] {
             // The log is attached before the first source choice, so that choice's frame is
             // counted on the wire.
             w.emulator.SetLog([&](std::string_view line) { log.emplace_back(line); });
             w.ChooseSource(4);
         }),
         WaitFor([&] { return w.LowLabels(); }, 5000),
         Pause(100),
         Do([&] {
             s.lowLabels = w.LowLabels();
             s.caption = ItemText(w.hwnd, IDC_SOURCE_MODE_LABEL);
             s.hi7 = ItemText(w.hwnd, LabelId(4, IN_HI7));
             CaptureClientAsPainted(w.hwnd).SavePng(ShotPath("routing_grid_low_level_96dpi"));
             // No item selected: nothing is chosen or sent.
             w.ChooseSource(-1);
         }),
         Pause(100),
         Do([&] {
             // Checked against SOURCE_LOW_LEVEL: clearing the selection must leave the previous
             // choice in place.
             s.sourceAfterNoItem = g_model.inputSource;
             // Frozen while Low Level plays.
             w.PostNotify(IDC_HIGH_MIX_CHECK, BN_CLICKED);
         }),
         Pause(60)});

    // CH3/CH4 bridged in the model: a click on (CH3, Hi.8) writes both words in one window.
    add({Do([&] {
             // Expected to be 0: the switch click posted while Low Level is the source must not
             // turn the mix-in on.
             s.frozenOn = g_model.highMixOn;
             EditModel(*w.dlg, [](Model& m) { m.bridgeMode[1] = BRIDGE_BASIS_FIRST; });
             PostClick(w.hwnd, CellId(2, IN_HI8));
         }),
         WaitFor([&] { return w.RoutingBytesCh3Ch4()[1] == 0x20 && w.RoutingBytesCh3Ch4()[4] == 0x20; }, 5000),
         Do([&] {
             // Expected {00, 20, 04, 00, 20, 08}: one click set byte 7 and byte 10 to 0x20
             // together, and the existing routing bytes 0x04 and 0x08 were left as they were.
             s.bridged = w.RoutingBytesCh3Ch4();
             // Its label from CH4's side undoes it on both.
             PostClick(w.hwnd, LabelId(3, IN_HI8));
         }),
         WaitFor([&] { return w.RoutingBytesCh3Ch4()[1] == 0 && w.RoutingBytesCh3Ch4()[4] == 0; }, 5000),
         Do([&] {
             s.restored = w.RoutingBytesCh3Ch4();
             // Notifications that name no clickable cell.
             w.PostNotify(CellId(2, IN_AUX3), BN_CLICKED);
             // This and the next line post clicks on labels that name no clickable cell;
             // routing[2] and routing[3] must still read 0x04 and 0x08 afterwards.
             w.PostNotify(LabelId(2, IN_HI9), STN_CLICKED);
             w.PostNotify(LabelId(13, IN_HI1), STN_CLICKED);
         }),
         Pause(150),
         Do([&] {
             s.ch3AfterInert = g_model.routing[2];
             s.ch4AfterInert = g_model.routing[3];
         })});

    // AUX: the switch with its level in byte 48, then its caption turns it off again.
    add({Do([&] {
             // Level 12 (0x0C) with the switch off; switching it on must write 0x8C (0x80 | 12) to
             // byte 48, and clicking the caption must bring it back to 0x0C.
             EditModel(*w.dlg, [](Model& m) { m.highMixLevel = 12; m.highMixOn = 0; });
             w.ChooseSource(1);
         }),
         WaitFor([&] { return ItemText(w.hwnd, IDC_SOURCE_MODE_LABEL).find(StringIn(IDS_SRC_AUX, 1033)) != std::string::npos; }, 5000),
         Do([&] { PostClick(w.hwnd, IDC_HIGH_MIX_CHECK); }),
         WaitFor([&] { return w.EqUser2(48) == 0x8C; }, 5000),
         Do([&] {
             s.auxOn = g_model.highMixOn;
             s.byte48On = w.EqUser2(48);
             PostClick(w.hwnd, IDC_HIGH_MIX_LABEL);
         }),
         WaitFor([&] { return w.EqUser2(48) == 0x0C; }, 5000),
         Do([&] {
             s.captionOff = g_model.highMixOn;
             s.byte48Off = w.EqUser2(48);
             ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
         })});

    UiScript script(&w.hwnd, std::move(steps), 60000);
    w.dlg->DoModal();
    // The log callback is detached before the log is read, so nothing appends to it while it is
    // copied and checked.
    w.emulator.SetLog({});
    const std::vector<std::string> told = Lines(w, log);
    CHECK_FALSE(script.TimedOut());
    CAPTURE(script.StepReached());

    CHECK(s.lowLabels);
    CHECK(s.caption.find(StringIn(IDS_SRC_LOW_LEVEL, 1033)) != std::string::npos);
    CHECK(s.hi7 == "Hi.7");
    CHECK(s.sourceAfterNoItem == SOURCE_LOW_LEVEL);
    CHECK(s.frozenOn == 0);
    CHECK(s.bridged == std::array<uint8_t, 6>{0x00, 0x20, 0x04, 0x00, 0x20, 0x08});
    CHECK(s.restored == std::array<uint8_t, 6>{0x00, 0x00, 0x04, 0x00, 0x00, 0x08});
    CHECK(s.ch3AfterInert == 0x04);
    CHECK(s.ch4AfterInert == 0x08);
    CHECK(s.auxOn == 1);
    CHECK(s.byte48On == 0x8C);
    CHECK(s.captionOff == 0);
    CHECK(s.byte48Off == 0x0C);

    // The wire: each choice sent once, as chosen; both routing words in the
    // same window write, bytes 7 and 10 (Hi.8 of CH3 and CH4).
    const auto count = [&](const std::string& prefix) {
        return std::count_if(told.begin(), told.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // Exactly two frames start with this source prefix, one per chosen source, so the cleared
    // selection sent nothing.
    CHECK(count("rx tcp [5] 5A 02 10 07 17") == 1);
    CHECK(count("rx tcp [5] 5A 02 10 02 12") == 1);
    CHECK(count("rx tcp [5] 5A 02 10") == 2);
    // Gives the index of an exact line, or told.size() when the line is absent; the REQUIRE lines
    // below rely on that to reject a missing write.
    const auto at = [&](const std::string& line) { return std::find(told.begin(), told.end(), line) - told.begin(); };
    const auto set7 = at("-- byte 7 32"), set10 = at("-- byte 10 32");
    REQUIRE(set7 < static_cast<std::ptrdiff_t>(told.size()));
    REQUIRE(set10 < static_cast<std::ptrdiff_t>(told.size()));
    // The reverse iterator starts at element set7 - 1, so this finds the last "rx " frame received
    // before byte 7 changed.
    const auto frame = std::find_if(told.rbegin() + static_cast<std::ptrdiff_t>(told.size()) - set7, told.rend(),
                                    [](const std::string& l) { return l.rfind("rx ", 0) == 0; });
    REQUIRE(frame != told.rend());
    CHECK(frame->find(" 16 00 00 38 ") != std::string::npos);
    // No frame arrives between the two byte changes, so one write window carried both routing
    // words.
    CHECK(std::none_of(told.begin() + std::min(set7, set10), told.begin() + std::max(set7, set10),
                       [](const std::string& l) { return l.rfind("rx ", 0) == 0; }));
}

// Same grid at 192 dpi. Choosing item 5 must give output 12 the labels "COA-L" and "COA-R" while
// the Hi labels come back, and each state is saved as a screenshot.
TEST_CASE("routing labels relabelled at 192 dpi: Low Level, then Coaxial, photographed")
{
    Grid w(192);
    bool low = false, coaxial = false, hiBack = false;
    std::vector<UiScript::Step> steps = w.Until12Outputs();
    const auto coaxialShown = [&] {
        return ItemText(w.hwnd, LabelId(11, IN_OPT_L)) == "COA-L" && ItemText(w.hwnd, LabelId(11, IN_OPT_R)) == "COA-R";
    };
    steps.insert(steps.end(),
                 {Do([&] { w.ChooseSource(4); }), WaitFor([&] { return w.LowLabels(); }, 5000), Pause(100),
                  Do([&] {
                      low = w.LowLabels();
                      CaptureClientAsPainted(w.hwnd).SavePng(ShotPath("routing_grid_low_level_192dpi"));
                      w.ChooseSource(5);
                  }),
                  WaitFor(coaxialShown, 5000), Pause(100),
                  Do([&] {
                      coaxial = coaxialShown();
                      hiBack = ItemText(w.hwnd, LabelId(0, IN_HI1)) == "Hi.1" && ItemText(w.hwnd, LabelId(11, IN_HI6)) == "Hi.6";
                      CaptureClientAsPainted(w.hwnd).SavePng(ShotPath("routing_grid_coaxial_192dpi"));
                      ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
                  })});
    UiScript script(&w.hwnd, std::move(steps), 40000);
    w.dlg->DoModal();
    CHECK_FALSE(script.TimedOut());
    CAPTURE(script.StepReached());
    CHECK(low);
    CHECK(coaxial);
    CHECK(hiBack);
}
