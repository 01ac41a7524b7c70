// The delay tools' portable rules: the Delay Group and Sub Setup dialogs'
// working states and faces, the calculator, the main window's answers to
// their results and to the unit buttons, and the three dialogs' layouts.
#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "channels/delay_calculator.h"
#include "channels/delay_dialog_faces.h"
#include "channels/delay_dialog_ids.h"
#include "channels/delay_dialog_layout.h"
#include "channels/delay_group_editor.h"
#include "channels/delay_tools.h"
#include "channels/sub_setup_editor.h"
#include "model/defaults.h"
#include "model/delay_format.h"
#include "res/bitmap_ids.h"

using namespace kestra;

namespace {

// Each listed channel index sets its own bit, so {0, 2} gives 0b101, which is 5. Being constexpr,
// it can also build masks in constant expressions.
constexpr uint16_t Bits(std::initializer_list<int> channels)
{
    uint16_t m = 0;
    for (int c : channels) m = static_cast<uint16_t>(m | 1u << c);
    return m;
}

// Names are one-based: index 0 is "CH1" and index 1 is "CH2". That is why the tests call channel
// index 1 CH2, and why the captions checked below read "CH2、CH4" for indexes 1 and 3.
ChannelNames DefaultNames()
{
    ChannelNames n;
    for (int c = 0; c < CHANNEL_COUNT; ++c) n[static_cast<size_t>(c)] = "CH" + std::to_string(c + 1);
    return n;
}

// Maps a zero-based channel or group index to its button's resource id through the dialog's id
// tables. This lets the tests compare against the id lists that the editor returns for redrawing.
int ChButton(int c) { return res::DG_CHANNEL_BUTTON_IDS[static_cast<size_t>(c)]; }
int GroupButton(int g) { return res::DG_GROUP_BUTTON_IDS[static_cast<size_t>(g)]; }

// Starts from a model reset to its defaults and sixteen empty masks. Open builds the editor from
// whatever masks holds at that moment, so each test fills masks first.
struct GroupFixture {
    Model m;
    uint16_t masks[CHANNEL_COUNT] = {};
    GroupFixture() { ResetAllParameters(m); }
    DelayGroupEditor Open(uint16_t current = 0) { return DelayGroupEditor(DefaultNames(), current, masks); }
};

}  // namespace

TEST_CASE_FIXTURE(GroupFixture, "Delay Group: a channel of another group stays; select and delete keep the rest")
{
    masks[0] = Bits({0, 2});
    masks[1] = Bits({1});
    DelayGroupEditor e = Open(0);

    // CH2 is group 2's: neither added nor removed here.
    CHECK(e.ToggleChannel(1).empty());
    CHECK(e.m_masks[0] == Bits({0, 2}));
    CHECK(e.m_masks[1] == Bits({1}));
    // Adding a free channel changes only the current group's membership. The one id to redraw is
    // therefore that group's button, whose caption lists its members.
    CHECK(e.ToggleChannel(3) == std::vector<int>{GroupButton(0)});
    CHECK(e.m_masks[0] == Bits({0, 2, 3}));

    // Another group and back: every mask as it was.
    const auto before = e.m_masks;
    // The ids returned start with the group button being left and then the one being entered. CH4
    // and CH2 each appear once, even though a channel could belong to both sides.
    const std::vector<int> seen = e.SelectGroup(1);
    CHECK(seen.front() == GroupButton(0));
    CHECK(seen[1] == GroupButton(1));
    CHECK(std::count(seen.begin(), seen.end(), ChButton(3)) == 1);
    CHECK(std::count(seen.begin(), seen.end(), ChButton(1)) == 1);
    // There, CH2 can be removed and CH1 is out of reach.
    CHECK(e.GetChannelState(ChButton(0)) == CHANNEL_USED_ELSEWHERE);
    CHECK(e.GetChannelState(ChButton(1)) == CHANNEL_IN_CURRENT_GROUP);
    e.SelectGroup(0);
    CHECK(e.m_masks == before);
    CHECK(e.m_current == 0);

    // Deleting group 2 while group 1 is current: group 2 current and empty,
    // group 1's members locked.
    const std::vector<int> deleted = e.DeleteGroup(1);
    CHECK(deleted.front() == GroupButton(0));
    CHECK(deleted.back() == GroupButton(1));
    CHECK(e.m_current == 1);
    CHECK(e.m_masks[1] == 0);
    CHECK(e.m_masks[0] == Bits({0, 2, 3}));
    // Now group 1's three members are counted as used elsewhere. Toggling any of them returns no
    // ids and changes no mask.
    for (int c : {0, 2, 3}) CHECK(e.ToggleChannel(c).empty());
    CHECK(e.GetChannelState(ChButton(1)) == CHANNEL_FREE);
    CHECK(e.m_usedElsewhere == Bits({0, 2, 3}));

    // Deleting the current group when it is empty changes nothing.
    const auto masksNow = e.m_masks;
    const uint16_t usedNow = e.m_usedElsewhere;
    // With nothing to empty, only the group's own button is handed back for redrawing.
    CHECK(e.DeleteGroup(1) == std::vector<int>{GroupButton(1)});
    CHECK(e.m_masks == masksNow);
    CHECK(e.m_usedElsewhere == usedNow);
    CHECK(e.m_current == 1);
}

TEST_CASE_FIXTURE(GroupFixture, "Delay Group: a channel received in two masks is locked in both, whatever is selected or deleted")
{
    masks[0] = Bits({0});
    masks[1] = Bits({0, 1});
    DelayGroupEditor e = Open(0);
    // Tries to toggle CH1 in whichever group is current. It reports true only if that group's mask
    // did not move and CH1 still shows as used elsewhere.
    const auto locked = [&] {
        const uint16_t before = e.m_masks[e.m_current];
        e.ToggleChannel(0);
        return e.m_masks[e.m_current] == before && e.GetChannelState(ChButton(0)) == CHANNEL_USED_ELSEWHERE;
    };
    CHECK(locked());
    e.SelectGroup(1);
    CHECK(locked());
    e.SelectGroup(0);
    CHECK(locked());
    // Group 6 holds nothing. CH1 is still locked there, because it sits in other groups.
    e.SelectGroup(5);
    CHECK(locked());
    // Emptying group 2 frees CH1 for group 1 only: it was never in two groups there.
    e.SelectGroup(0);
    // This deletes group 2 while group 1 is current. Group 2 becomes current and empty, and CH1 is
    // left only in group 1's mask.
    e.DeleteGroup(1);
    CHECK(e.m_masks[0] == Bits({0}));
    e.SelectGroup(0);
    CHECK(e.GetChannelState(ChButton(0)) == CHANNEL_IN_CURRENT_GROUP);
    // A delete of group 1 with CH1 in group 2 as well keeps it locked in group 1.
    masks[0] = Bits({0});
    masks[1] = Bits({0, 1});
    // Here group 2 is current and group 1 is deleted, so group 1 becomes current and empty. CH1 is
    // still in group 2, so the toggle adds nothing and group 1's mask stays 0.
    DelayGroupEditor f = Open(1);
    f.DeleteGroup(0);
    CHECK(f.m_current == 0);
    CHECK(f.GetChannelState(ChButton(0)) == CHANNEL_USED_ELSEWHERE);
    CHECK(f.ToggleChannel(0).empty());
    CHECK(f.m_masks[0] == 0);
}

TEST_CASE_FIXTURE(GroupFixture, "Delay Group: captions, Esc keeps the model, OK writes both and colours the unit buttons")
{
    masks[3] = Bits({1, 3});
    masks[9] = Bits({12, 15});  // beyond a 6-output device: carried through untouched
    m.currentDelayGroup = 3;
    // The model receives the same masks the editor opens with. The Esc check can then compare the
    // model against masks directly.
    std::copy(std::begin(masks), std::end(masks), m.delayGroups);
    DelayGroupEditor e = Open(3);
    std::string caption;
    e.DrawGroupCaption(GroupButton(3), caption);
    // A group caption is two spaces followed by its members' names, joined by "、". The names come
    // from the editor's own copy of the channel names, which the next lines rename.
    CHECK(caption == "  CH2、CH4");
    e.m_channelNames[1] = "Left door";
    e.m_channelNames[3] = "低音";
    e.DrawGroupCaption(GroupButton(3), caption);
    CHECK(caption == "  Left door、低音");
    // An empty group gives an empty caption. So does any id that is not a group button.
    e.DrawGroupCaption(GroupButton(0), caption);
    CHECK(caption.empty());
    e.DrawGroupCaption(ChButton(0), caption);
    CHECK(caption.empty());

    // Adds CH6 to group 4, deletes group 1 (which makes it current and empty), then adds CH8 to
    // it. Commit is then expected to write group 1 as {7}, group 4 as {1, 3, 5}, and current group
    // 0.
    e.ToggleChannel(5);
    e.DeleteGroup(0);
    e.ToggleChannel(7);
    // Closed without OK: the model never saw the edits.
    for (int g = 0; g < CHANNEL_COUNT; ++g) CHECK(m.delayGroups[g] == masks[g]);
    CHECK(m.currentDelayGroup == 3);

    e.Commit(m);
    CHECK(m.currentDelayGroup == 0);
    CHECK(m.delayGroups[0] == Bits({7}));
    CHECK(m.delayGroups[3] == Bits({1, 3, 5}));
    CHECK(m.delayGroups[9] == Bits({12, 15}));
    // A result of 1, the id that OK has in these dialogs, asks for the unit buttons to be redrawn.
    // A result of 7 asks for nothing. A zero third argument gives no level changes.
    const GroupsChangedView v = GroupsChanged(m, 1, 0);
    CHECK(v.unitButtons);
    CHECK_FALSE(v.channelButtons);
    CHECK(v.levels.empty());
    const GroupsChangedView other = GroupsChanged(m, 7, 0);
    CHECK_FALSE(other.unitButtons);
    CHECK_FALSE(other.channelButtons);
}

TEST_CASE_FIXTURE(GroupFixture, "Delay Group: the bitmap of each button state")
{
    masks[0] = Bits({0});
    masks[2] = Bits({1});
    DelayGroupEditor e = Open(0);
    struct Case {
        int id;
        bool pressed;
        int bitmap;
        bool left;
    };
    // Each case is a button id, a pressed flag, the expected bitmap and alignment. Id 1 is Save. A
    // free channel draws 936 at rest and 935 pressed. Another group's channel draws 935 and the
    // current group's draws 934 either way. Group buttons are left-aligned: 939 for the current
    // one or a pressed one, 940 otherwise.
    const Case cases[] = {
        {1, false, 936, false},           {1, true, 934, false},
        {ChButton(1), false, 935, false}, {ChButton(1), true, 935, false},  // another group's
        {ChButton(0), false, 934, false}, {ChButton(0), true, 934, false},  // the current group's
        {ChButton(4), false, 936, false}, {ChButton(4), true, 935, false},  // free
        {GroupButton(0), false, 939, true}, {GroupButton(2), false, 940, true}, {GroupButton(2), true, 939, true},
        {res::DG_DELETE_BUTTON_IDS[5], false, 938, false}, {res::DG_DELETE_BUTTON_IDS[5], true, 937, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        CAPTURE(c.pressed);
        const auto face = DelayGroupButtonFace(e, c.id, c.pressed);
        REQUIRE(face);
        CHECK(face->bitmap == c.bitmap);
        CHECK(face->leftAligned == c.left);
    }
    CHECK(DelayGroupButtonFace(e, 1, false)->captionString == IDS_SAVE);
    CHECK(DelayGroupButtonFace(e, ChButton(4), false)->caption == "CH5");
    CHECK(DelayGroupButtonFace(e, GroupButton(2), false)->caption == "  CH2");
    // An id with no face of its own, here 2, gives an empty result rather than a default face.
    CHECK_FALSE(DelayGroupButtonFace(e, 2, false));
    CHECK(DelayGroupTextColour(IDC_DG_TITLE) == 0x252526);
    CHECK(DelayGroupTextColour(IDC_DG_PROMPT) == 0xCCCCCC);
    CHECK(DelayGroupTextColour(IDC_DG_GROUPS_LABEL) == 0xCCCCCC);
}

TEST_CASE("Sub Setup: four at most, a full set shows no press, a set of five is locked")
{
    SubSetupEditor e(DefaultNames(), Bits({0, 4, 5}));
    CHECK(e.m_count == 3);
    const int ch8 = res::SUB_CHANNEL_BUTTON_IDS[7];
    // With three members there is still room. A free button therefore shows the pressed bitmap
    // while held.
    CHECK(SubSetupButtonFace(e, ch8, true)->bitmap == 934);
    CHECK(e.ToggleChannel(7) == std::vector<int>{ch8});
    CHECK(e.m_count == 4);
    // A fifth click does nothing; free buttons draw 936 even while pressed.
    CHECK(e.ToggleChannel(9).empty());
    CHECK(e.m_mask == Bits({0, 4, 5, 7}));
    const int ch10 = res::SUB_CHANNEL_BUTTON_IDS[9];
    CHECK(SubSetupButtonFace(e, ch10, true)->bitmap == 936);
    CHECK(SubSetupButtonFace(e, ch8, false)->bitmap == 934);
    // Removing one frees a place.
    e.ToggleChannel(4);
    CHECK(e.m_count == 3);
    CHECK(SubSetupButtonFace(e, ch10, true)->bitmap == 934);
    CHECK(e.ToggleChannel(9).size() == 1);
    CHECK(e.m_mask == Bits({0, 5, 7, 9}));

    // The constructor takes a received set of five as it stands. It counts all five instead of
    // cutting the set down to four.
    SubSetupEditor five(DefaultNames(), Bits({2, 3, 6, 10, 11}));
    CHECK(five.m_count == 5);
    // A member (index 2) and two non-members all give empty redraw lists. Over the limit, no click
    // can change the set.
    for (int c : {0, 2, 15}) CHECK(five.ToggleChannel(c).empty());
    CHECK(five.m_mask == Bits({2, 3, 6, 10, 11}));
    CHECK(SubSetupButtonFace(five, res::SUB_CHANNEL_BUTTON_IDS[2], false)->bitmap == 934);
    CHECK(SubSetupButtonFace(five, res::SUB_CHANNEL_BUTTON_IDS[0], true)->bitmap == 936);
    CHECK(SubSetupButtonFace(five, 1, false)->captionString == IDS_OK);
    CHECK(SubSetupButtonFace(five, 1, true)->bitmap == 934);
    CHECK(SubSetupTextColour(IDC_SUB_TITLE) == 0x252526);
    CHECK(SubSetupTextColour(IDC_SUB_PROMPT) == 0xCCCCCC);
    CHECK(SubSetupTextColour(1234) == 0x999999);
}

TEST_CASE("Sub Setup's OK: the lowest member's level for all, on any firmware; an empty set moves nothing")
{
    // Both firmware dates must give the same result, so no date check changes this path.
    for (int firmware : {220905, 201006}) {
        CAPTURE(firmware);
        Model m;
        ResetAllParameters(m);
        m.firmwareDate = firmware;
        m.channelGain[4] = 10;
        m.channelGain[5] = 50;
        // A nonzero third argument stores the mask as the sub set. Every member then takes channel
        // 4's gain of 10. Only channel 5's level actually changes, so it is the one entry in
        // levels.
        GroupsChangedView v = GroupsChanged(m, 0, Bits({4, 5}));
        CHECK(m.subSetupMask == Bits({4, 5}));
        CHECK(m.channelGain[4] == 10);
        CHECK(m.channelGain[5] == 10);
        REQUIRE(v.levels.size() == 1);
        CHECK(v.levels[0].channel == 5);
        CHECK(v.channelButtons);

        // Five received: all take the lowest one's level, which stays.
        for (int c : {2, 3, 6, 10, 11}) m.channelGain[c] = 100 + c;
        m.channelGain[11] = 600;
        // Channel 2's level, 102, is both the first member's and the smallest. Every member ends
        // at 102, and the four that moved are reported.
        v = GroupsChanged(m, 0, Bits({2, 3, 6, 10, 11}));
        for (int c : {2, 3, 6, 10, 11}) CHECK(m.channelGain[c] == 102);
        CHECK(v.levels.size() == 4);
        CHECK((m.muteMask & ChannelMuteBit(11)) == 0);

        const Model before = m;
        // An empty set clears the stored mask and leaves every gain as it was. The channel buttons
        // are still marked for redrawing.
        v = GroupsChanged(m, 0, 0);
        CHECK(m.subSetupMask == 0);
        CHECK(v.levels.empty());
        CHECK(v.channelButtons);
        CHECK_FALSE(v.unitButtons);
        CHECK(std::equal(std::begin(m.channelGain), std::end(m.channelGain), std::begin(before.channelGain)));
    }
}

TEST_CASE("Calculator: the farthest gets no delay, each nearer one the difference")
{
    Distances d{};
    d[0] = 300;
    d[1] = 150;
    const DelayCalcMessages out = CalculateDelays(d);
    // lParam packs distance in the high half and delay in the low half. The farthest is 300, so
    // CH1 gets 300<<16 | 0, CH2 gets 150<<16 | 150, and a zero distance gets 0<<16 | 300.
    CHECK(out[0] == DelayCalcMessage{0, 0x012C0000});
    CHECK(out[1] == DelayCalcMessage{1, 0x00960096});
    CHECK(out[2] == DelayCalcMessage{2, 0x0000012C});
    for (unsigned c = 3; c < 16; ++c) CHECK(out[c] == DelayCalcMessage{c, 300});

    // Ties at the top: both get 0; all equal: all 0.
    Distances tie{};
    tie[4] = 500;
    tie[9] = 500;  // a channel the device may not have still counts
    tie[1] = 120;
    const DelayCalcMessages t = CalculateDelays(tie);
    CHECK((t[4].lParam & 0xFFFF) == 0);
    CHECK((t[9].lParam & 0xFFFF) == 0);
    // The farthest is 500, so CH2 at 120 gets 500 − 120 = 380.
    CHECK((t[1].lParam & 0xFFFF) == 380);
    Distances same;
    same.fill(42);
    // With every distance equal, every one is the farthest, so every delay is 0.
    for (const DelayCalcMessage& msg : CalculateDelays(same)) CHECK((msg.lParam & 0xFFFF) == 0);
}

TEST_CASE("Calculator results: the channel's box alone, no group moves, no partner copies, nothing past the last step")
{
    Model m;
    ResetAllParameters(m);
    m.delayGroups[0] = Bits({0, 1, 2});
    m.bridgeMode[0] = BRIDGE_BASIS_FIRST;
    Distances kept{};
    Distances d{};
    d[0] = 300;
    d[1] = 150;
    for (const DelayCalcMessage& msg : CalculateDelays(d))
        CHECK(DelayCalcResult(m, kept, msg.wParam, static_cast<intptr_t>(msg.lParam)) == static_cast<int>(msg.wParam));
    CHECK(m.delay[0].GetValue() == 0);
    CHECK(m.delay[1].GetValue() == 150);
    CHECK(m.delay[2].GetValue() == 300);
    CHECK(m.delay[15].GetValue() == 300);
    CHECK(m.delay[2].GetPrevValue() == 0);
    CHECK(kept[0] == 300);
    CHECK(kept[1] == 150);
    CHECK(kept[2] == 0);
    // Channel index 16 is past the last channel, so the result is -1.
    CHECK(DelayCalcResult(m, kept, 16, 5) == -1);

    // Reset: every delay and every kept distance 0.
    DelayCalculator calc(DefaultNames());
    calc.SetDistances(kept);
    // Reset yields all-zero distances. These produce a delay of 0 for every channel, and applying
    // them zeroes every kept distance too.
    for (const DelayCalcMessage& msg : CalculateDelays(calc.Reset()))
        DelayCalcResult(m, kept, msg.wParam, static_cast<intptr_t>(msg.lParam));
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        CHECK(m.delay[c].GetValue() == 0);
        CHECK(kept[static_cast<size_t>(c)] == 0);
    }

    // A distance kept under 850 steps, opened under 600: shown and counted as 599.
    m.maxDelay = 600;
    Distances old{};
    old[3] = 800;
    old[4] = 100;
    calc.SetDistances(old);
    // Distances are held below maxDelay: 800 becomes 599 with a maximum of 600, while 100 stays.
    // CH1's distance is then 0 and its delay 599. CH4 becomes the farthest, with 599<<16 and delay
    // 0.
    const Distances& now = calc.DistancesFor(m.maxDelay);
    CHECK(now[3] == 599);
    CHECK(now[4] == 100);
    const DelayCalcMessages out = CalculateDelays(now);
    CHECK(out[0].lParam == 599);
    CHECK(out[3].lParam == 599u << 16);
    // A result beyond the last step is never stored.
    DelayCalcResult(m, kept, 7, static_cast<intptr_t>(0x03200320));
    CHECK(m.delay[7].GetValue() == 599);
    CHECK(kept[7] == 599);
}

TEST_CASE("Calculator: the channels each type shows, and the unit label")
{
    struct Case {
        int type;
        int shown;
    };
    for (const Case& c : {Case{DEVICE_6CH, 6}, Case{DEVICE_8CH, 8}, Case{DEVICE_10CH, 10}, Case{DEVICE_12CH, 12},
                          Case{DEVICE_16CH, 16}}) {
        CAPTURE(c.type);
        // A channel is shown exactly when its index is below the type's channel count.
        for (int ch = 0; ch < 16; ++ch) CHECK(CalcChannelShown(c.type, ch) == (ch < c.shown));
    }
    CHECK(CalcUnitString(DELAY_UNIT_MS) == IDS_CALC_UNIT_MS);
    CHECK(CalcUnitString(DELAY_UNIT_CM) == IDS_CALC_UNIT_CM);
    CHECK(CalcUnitString(DELAY_UNIT_INCH) == IDS_CALC_UNIT_INCH);
    CHECK(DelayCalcTextColour(res::CALC_DISTANCE_IDS[15]) == 0xEEB700);
    CHECK(DelayCalcTextColour(IDC_CALC_UNIT) == 0xCCCCCC);
    CHECK(DelayCalcTextColour(IDC_CALC_TITLE) == 0x252526);
    CHECK(DelayCalcTextColour(res::CALC_LABEL_IDS[0]) == 0x999999);
}

TEST_CASE("Unit buttons: three clicks give back every text; a sample in each unit")
{
    Model m;
    ResetAllParameters(m);
    const int values[] = {0, 1, 24, 48, 599, 849, 311};
    const auto texts = [&] {
        std::vector<std::string> out;
        for (int v : values) {
            std::string t;
            FormatDelay(v, t, m.delayUnit);
            out.push_back(t);
        }
        return out;
    };
    const std::vector<std::string> first = texts();
    // The text for a one-step delay in each unit, in cycling order. Each click returns the new
    // unit, 1, 2 and then 0, so three clicks come back to the default.
    const char* const oneSample[] = {"0.021", "0.714", "0.281"};
    for (int click = 1; click <= 3; ++click) {
        std::string t;
        FormatDelay(1, t, m.delayUnit);
        CHECK(t == oneSample[click - 1]);
        CHECK(CycleDelayUnit(m) == click % 3);
    }
    CHECK(texts() == first);
    // A unit outside the known ones cycles back to milliseconds.
    m.delayUnit = 7;
    CHECK(CycleDelayUnit(m) == DELAY_UNIT_MS);
}

namespace {

bool Inside(const LayoutRect& r, int top, const LayoutSize& client)
{
    // Requires a nonzero size, the left and right edges within the client width, the top at or
    // below `top`, and the bottom within the client height.
    return r.x >= 0 && r.y >= top && r.x + r.w <= client.cx && r.y + r.h <= client.cy && r.w > 0 && r.h > 0;
}

bool Overlap(const LayoutRect& a, const LayoutRect& b)
{
    // The comparisons are strict, so two rectangles that only share an edge do not count as
    // overlapping.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

TEST_CASE("Delay Group layout: OK's corner and the height each type loses")
{
    struct Case {
        int band;
        int type;
        int okX, okY, less;
    };
    const Case cases[] = {
        {0, DEVICE_6CH, 330, 353, 260},   {2, DEVICE_12CH, 495, 743, 152}, {3, DEVICE_8CH, 550, 716, 368},
        {4, DEVICE_10CH, 660, 878, 300},  {0, DEVICE_16CH, 330, 613, 0},   {1, DEVICE_16CH, 385, 754, 0},
        {2, DEVICE_16CH, 495, 895, 0},    {3, DEVICE_16CH, 550, 1084, 0},  {4, DEVICE_16CH, 660, 1178, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.band);
        CAPTURE(c.type);
        // Each type is compared with the 16-channel layout at the same band, using a 50×32 close
        // button. A smaller type keeps the width and loses `less` in height. OK keeps the same
        // distance from the bottom edge.
        const DialogLayout full = DelayGroupLayout(c.band, DEVICE_16CH, {50, 32});
        const DialogLayout l = DelayGroupLayout(c.band, c.type, {50, 32});
        const DialogPlace* ok = l.Find(1);
        REQUIRE(ok);
        CHECK(ok->rect.x == c.okX);
        CHECK(ok->rect.y == c.okY);
        CHECK(full.client.cy - l.client.cy == c.less);
        CHECK(l.client.cx == full.client.cx);
        CHECK(l.client.cy - ok->rect.y == full.client.cy - full.Find(1)->rect.y);
    }
    // The row pitch grows with the band, from 52 at band 0 to 100 at band 4.
    CHECK(DelayGroupRowPitch(0) == 52);
    CHECK(DelayGroupRowPitch(4) == 100);
}

TEST_CASE("The three dialogs at every band and type: shown controls inside, below the strip, apart; close in the corner")
{
    // The close button's size at each of the five bands. It is passed to every layout call.
    const LayoutSize closes[] = {{50, 32}, {64, 41}, {78, 50}, {87, 56}, {103, 66}};
    using LayoutFn = DialogLayout (*)(int, int, LayoutSize);
    struct Dialog {
        const char* name;
        LayoutFn layout;
        int title;
        int shownPerChannel;  // controls per channel the type shows
    };
    const Dialog dialogs[] = {
        {"delay group", &DelayGroupLayout, IDC_DG_TITLE, 3},
        {"sub setup", &SubSetupLayout, IDC_SUB_TITLE, 1},
        {"calculator", &DelayCalcLayout, IDC_CALC_TITLE, 2},
    };
    for (const Dialog& d : dialogs) {
        for (int band = 0; band < 5; ++band) {
            for (int type = 0; type < 5; ++type) {
                CAPTURE(d.name);
                CAPTURE(band);
                CAPTURE(type);
                const DialogLayout l = d.layout(band, type, closes[band]);
                const DialogPlace* close = l.Find(2);
                REQUIRE(close);
                // Id 2 is the close button. At every band and type it fills the top-right corner
                // at exactly the size it was given.
                CHECK(close->rect == LayoutRect{l.client.cx - closes[band].cx, 0, closes[band].cx, closes[band].cy});
                const DialogPlace* title = l.Find(d.title);
                REQUIRE(title);
                CHECK(Inside(title->rect, 0, l.client));
                CHECK(title->rect.y + title->rect.h <= l.titleStrip);
                CHECK_FALSE(Overlap(title->rect, close->rect));
                std::vector<const DialogPlace*> body;
                int hidden = 0;
                for (const DialogPlace& p : l.places) {
                    if (!p.visible) {
                        ++hidden;
                        continue;
                    }
                    // The body is every visible control except close and the title. Body controls
                    // must lie below the title strip and must not overlap each other.
                    if (p.id != 2 && p.id != d.title) body.push_back(&p);
                }
                const int lacking = 16 - ChannelCount(type);
                // Each channel the type lacks hides its controls: three per channel in Delay
                // Group, one in Sub Setup and two in the calculator. The calculator hides one more
                // control besides.
                CHECK(hidden == lacking * d.shownPerChannel + (d.layout == &DelayCalcLayout ? 1 : 0));
                for (size_t i = 0; i < body.size(); ++i) {
                    CAPTURE(body[i]->id);
                    CHECK(Inside(body[i]->rect, l.titleStrip, l.client));
                    for (size_t j = i + 1; j < body.size(); ++j) {
                        CAPTURE(body[j]->id);
                        CHECK_FALSE(Overlap(body[i]->rect, body[j]->rect));
                    }
                }
            }
        }
    }
    // Sub Setup and the calculator keep their size for every type.
    for (LayoutFn f : {&SubSetupLayout, &DelayCalcLayout})
        CHECK(f(2, DEVICE_6CH, closes[2]).client == f(2, DEVICE_16CH, closes[2]).client);
}
