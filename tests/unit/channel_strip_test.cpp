/*
 * Tests the channel strip handlers for mute, level and master sliders, phase, pair bridging and
 * link groups. Each handler changes the Model and returns an EqView, which is a list of commands
 * for the window. The fixture plays those commands into a Screen, so tests can check box texts,
 * captions, slider positions, focus and what was repainted. Tests that must prove a handler stored
 * nothing copy the model first and compare its bytes with SameModel.
 */
#include <doctest/doctest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "channels/bridge_link.h"
#include "channels/strip.h"
#include "eq/slider_dispatch.h"
#include "model/defaults.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/button_faces.h"

using namespace kestra;

namespace {

// What the window shows after it carried out the commands, as far as these
// tests look: texts, string captions, slider positions, the focus, and what
// was repainted or refreshed.
struct Screen {
    // Holds the last text set for each control id. Reading an id that was never set inserts an
    // empty string, so a check against a real text then fails.
    std::map<int, std::string> text;
    std::map<int, int> caption;  // string ids
    std::map<int, int> slider;
    int focus = 0;
    // Id of the control whose text was last selected in full.
    int selected = 0;
    std::set<int> invalidated;
    // Holds the value carried by each REFRESH_DELAY_TEXT, in order, so a test can see which
    // channel boxes were refreshed.
    std::vector<int> delayRefreshed;
    int eqRefreshes = 0;
    int graphRefreshes = 0;
    int channelButtonRedraws = 0;

    // Commands are applied in order, so a later command for the same id overwrites an earlier one.
    void Apply(const EqView& view)
    {
        for (const EqViewCommand& c : view) {
            switch (c.kind) {
            case EqViewCommand::SET_TEXT: text[c.id] = c.text; break;
            case EqViewCommand::SET_STRING: caption[c.id] = c.value; break;
            case EqViewCommand::SET_SLIDER_POS: slider[c.id] = c.value; break;
            case EqViewCommand::SELECT_ALL_TEXT: selected = c.id; break;
            case EqViewCommand::SET_FOCUS: focus = c.id; break;
            case EqViewCommand::INVALIDATE: invalidated.insert(c.id); break;
            case EqViewCommand::REFRESH_DELAY_TEXT: delayRefreshed.push_back(c.value); break;
            case EqViewCommand::REFRESH_EQ_CONTROLS: ++eqRefreshes; break;
            // Only graph refreshes that carry value 1 are counted.
            case EqViewCommand::REFRESH_GRAPH: graphRefreshes += c.value == 1; break;
            case EqViewCommand::REDRAW_CHANNEL_BUTTONS: ++channelButtonRedraws; break;
            // Command kinds these tests never look at are dropped.
            default: break;
            }
        }
    }
};

struct StripFixture {
    Model m;
    Screen screen;
    StripFixture()
    {
        ResetAllParameters(m);
        // Every strip test runs at this firmware date, on which the Sub Setup gang applies. Tests
        // that need the older behaviour lower it to 201006.
        m.firmwareDate = 201007;
    }
    void Show(const EqView& view) { screen.Apply(view); }
    bool Muted(int c) const { return (m.muteMask & ChannelMuteBit(c)) != 0; }
    // These helpers index the resource id tables by channel; a control never written reads as
    // empty or 0.
    std::string Box(int c) { return screen.text[res::GAIN_EDIT_IDS[static_cast<size_t>(c)]]; }
    std::string MuteCaption(int c) { return screen.text[res::MUTE_BUTTON_IDS[static_cast<size_t>(c)]]; }
    int Slider(int c) { return screen.slider[res::LEVEL_SLIDER_IDS[static_cast<size_t>(c)]]; }
    int PhaseCaption(int c) { return screen.caption[res::PHASE_BUTTON_IDS[static_cast<size_t>(c)]]; }
    // Compares every byte of two Models and is used to prove that a handler stored nothing.
    bool SameModel(const Model& other) const { return std::memcmp(&m, &other, sizeof m) == 0; }
};

constexpr int CH1 = 0, CH2 = 1, CH3 = 2, CH4 = 3;

}  // namespace

TEST_CASE_FIXTURE(StripFixture, "A mute click saves the level and the next gives it back")
{
    // At 125 (-12.5 dB), the first click moves the level into mutedGain and shows OFF with the
    // slider at 600. The second click restores 125.
    m.channelGain[CH1] = 125;
    Show(ClickMute(m, CH1));
    CHECK(Box(CH1) == "OFF");
    CHECK(Slider(CH1) == 600);
    CHECK(m.mutedGain[CH1] == 125);
    CHECK(m.muteMask == 0x1);
    CHECK(MuteCaption(CH1) == MUTED_CAPTION);
    Show(ClickMute(m, CH1));
    CHECK(Box(CH1) == "-12.5dB");
    CHECK(Slider(CH1) == 125);
    CHECK(m.muteMask == 0);
    CHECK(MuteCaption(CH1) == NOT_MUTED_CAPTION);
}

TEST_CASE_FIXTURE(StripFixture, "A bridged pair mutes together and each gets its own level back")
{
    // The two bridged channels get different gains, so the unmute can show each one getting its
    // own saved level back.
    m.bridgeMode[0] = BRIDGE_BASIS_FIRST;
    m.channelGain[CH1] = 125;
    m.channelGain[CH2] = 200;
    Show(ClickMute(m, CH1));
    CHECK(Box(CH1) == "OFF");
    CHECK(Box(CH2) == "OFF");
    CHECK(Slider(CH2) == 600);
    CHECK(MuteCaption(CH2) == MUTED_CAPTION);
    CHECK(m.muteMask == 0x3);
    // Clicking the partner's button unmutes the whole pair as well.
    Show(ClickMute(m, CH2));
    CHECK(m.channelGain[CH2] == 200);
    CHECK(m.channelGain[CH1] == 125);
    CHECK(Box(CH1) == "-12.5dB");
    CHECK(Box(CH2) == "-20.0dB");
    CHECK(m.muteMask == 0);
}

TEST_CASE_FIXTURE(StripFixture, "A level muted by the slider or typing unmutes to the last clicked level, 0.0dB when none")
{
    // A slider at 600 mutes without saving a level, so with no level ever clicked away the unmute
    // gives 0.0dB.
    Show(MoveChannelSlider(m, CH1, 600));
    CHECK(Muted(CH1));
    CHECK(MuteCaption(CH1) == MUTED_CAPTION);
    Show(ClickMute(m, CH1));
    CHECK(Box(CH1) == "0.0dB");
    CHECK_FALSE(Muted(CH1));

    // A clicked level survives an "OFF" typed later.
    m.channelGain[CH1] = 70;
    // A mute click followed by an unmute click leaves 70 saved in mutedGain.
    Show(ClickMute(m, CH1));
    Show(ClickMute(m, CH1));
    // ParseLevelText returns no commands itself; its screen update comes from LevelStepViews,
    // appended into one EqView.
    REQUIRE(ParseLevelText(m, "OFF", CH1, 0) == 1);
    EqView typed;
    AppendLevelViews(typed, LevelStepViews(m, CH1));
    Show(typed);
    CHECK(Muted(CH1));
    Show(ClickMute(m, CH1));
    // The unmute restores 70, not 600: the typed OFF did not overwrite the clicked level.
    CHECK(Box(CH1) == "-7.0dB");
}

TEST_CASE_FIXTURE(StripFixture, "Mute bits by channel: the master's bit 6 is nobody's")
{
    // Indexes 0 to 5 use mute bits 0 to 5, and indexes 6 to 15 use bits 7 to 16, skipping bit 6.
    const int bits[CHANNEL_COUNT] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        CAPTURE(c);
        m.muteMask = 0;
        Show(ClickMute(m, c));
        CHECK(m.muteMask == 1 << bits[c]);
        // Moving the slider to 10 clears the bit again, leaving the mask empty for the next
        // channel.
        Show(MoveChannelSlider(m, c, 10));
        CHECK(m.muteMask == 0);
    }
}

TEST_CASE_FIXTURE(StripFixture, "The Sub Setup gang follows a mute click on firmware that gangs")
{
    // CH3 has its own saved 33 so the test can show that a ganged mute does not overwrite it.
    m.subSetupMask = (1 << CH1) | (1 << CH3);
    m.channelGain[CH1] = 125;
    m.channelGain[CH3] = 125;
    m.mutedGain[CH3] = 33;
    Show(ClickMute(m, CH1));
    CHECK(Box(CH3) == "OFF");
    CHECK(MuteCaption(CH3) == MUTED_CAPTION);
    CHECK(Muted(CH3));
    CHECK(m.mutedGain[CH3] == 33);
    Show(ClickMute(m, CH1));
    CHECK(Box(CH3) == "-12.5dB");
    CHECK_FALSE(Muted(CH3));

    // With the older date the click mutes CH1 alone; CH3 keeps 125 and its bit stays clear.
    m.firmwareDate = 201006;
    Show(ClickMute(m, CH1));
    CHECK(m.channelGain[CH3] == 125);
    CHECK_FALSE(Muted(CH3));
}

TEST_CASE_FIXTURE(StripFixture, "A level from outside is stored only within 0 to 600")
{
    m.channelGain[CH4] = 40;
    // Values 601 and -1 lie outside 0 to 600, so the call returns no commands and leaves every
    // byte of the model unchanged.
    for (int value : {601, -1}) {
        CAPTURE(value);
        const Model before = m;
        CHECK(SetChannelGain(m, CH4, value).empty());
        CHECK(SameModel(before));
    }
    // The 600 is stored and moves the slider, but this path writes no mute bit and no text.
    Show(SetChannelGain(m, CH4, 600));
    CHECK(m.channelGain[CH4] == 600);
    CHECK(Slider(CH4) == 600);
    CHECK_FALSE(Muted(CH4));  // nor the mute state, nor the box
    CHECK(screen.text.empty());
}

TEST_CASE_FIXTURE(StripFixture, "The level slider: 600 mutes, up again unmutes, the box takes the focus")
{
    // The saved 77 lets the test show that muting by slider does not save a level and unmuting by
    // slider does not restore one.
    m.mutedGain[CH1] = 77;
    Show(MoveChannelSlider(m, CH1, 600));
    CHECK(Box(CH1) == "OFF");
    CHECK(Muted(CH1));
    CHECK(MuteCaption(CH1) == MUTED_CAPTION);
    // Moving to 100 shows -10.0dB and clears the mute.
    Show(MoveChannelSlider(m, CH1, 100));
    CHECK(Box(CH1) == "-10.0dB");
    CHECK_FALSE(Muted(CH1));
    CHECK(MuteCaption(CH1) == NOT_MUTED_CAPTION);
    CHECK(m.mutedGain[CH1] == 77);
    CHECK(screen.selected == res::GAIN_EDIT_IDS[CH1]);
    CHECK(screen.focus == res::GAIN_EDIT_IDS[CH1]);
    // The last command gives the focus, after the text is in the box.
    const EqView last = MoveChannelSlider(m, CH1, 100);
    REQUIRE(last.size() >= 2);
    CHECK(last.back() == EqViewCommand{EqViewCommand::SET_FOCUS, res::GAIN_EDIT_IDS[CH1], 0, {}});
    // The final notification of a drag repeats the position and changes nothing more.
    const Model before = m;
    Show(MoveChannelSlider(m, CH1, 100));
    CHECK(SameModel(before));
}

TEST_CASE_FIXTURE(StripFixture, "The level slider of a bridged pair moves both; the partner's bit clears only with the mover's")
{
    // Pair 1 bridges CH3 and CH4.
    m.bridgeMode[1] = BRIDGE_BASIS_FIRST;
    Show(MoveChannelSlider(m, CH3, 600));
    CHECK(m.channelGain[CH4] == 600);
    CHECK(Box(CH4) == "OFF");
    CHECK(Slider(CH4) == 600);
    CHECK(Muted(CH3));
    CHECK(Muted(CH4));
    // Moving CH3 to 20 gives CH4 -2.0dB and clears CH4's bit along with CH3's.
    Show(MoveChannelSlider(m, CH3, 20));
    CHECK(Box(CH4) == "-2.0dB");
    CHECK_FALSE(Muted(CH4));
    CHECK(MuteCaption(CH4) == NOT_MUTED_CAPTION);

    // CH4 muted on its own (a read-back), CH3 not: moving CH3 leaves CH4's bit.
    m.muteMask = ChannelMuteBit(CH4);
    Show(MoveChannelSlider(m, CH3, 30));
    CHECK(m.channelGain[CH4] == 30);
    CHECK(Muted(CH4));
}

TEST_CASE_FIXTURE(StripFixture, "A gang member's slider at 600 mutes the other members, not their partners")
{
    m.subSetupMask = (1 << CH1) | (1 << CH3) | (1 << 9);
    m.bridgeMode[1] = BRIDGE_BASIS_FIRST;  // CH4, outside the set, is CH3's partner
    // Index 9 is the mover. The other members, CH1 and CH3, are muted, while CH3's partner CH4
    // keeps gain 0 and stays unmuted.
    Show(MoveChannelSlider(m, 9, 600));
    CHECK(Muted(CH1));
    CHECK(Muted(CH3));
    CHECK(Box(CH1) == "OFF");
    CHECK(m.channelGain[CH4] == 0);
    CHECK_FALSE(Muted(CH4));
    // The moved channel's box keeps the focus after the gang's texts.
    CHECK(screen.focus == res::GAIN_EDIT_IDS[9]);
}

TEST_CASE_FIXTURE(StripFixture, "Master mute and slider")
{
    // Master values are whole dB with 60 as OFF. The mute click saves 20 and sets MUTE_BIT_MASTER
    // alone.
    m.masterVolume = 20;
    Show(ClickMasterMute(m));
    CHECK(screen.text[IDC_MASTER_EDIT] == "OFF");
    CHECK(screen.slider[IDC_MASTER_SLIDER] == 60);
    CHECK(screen.text[IDC_MASTER_MUTE] == MUTED_CAPTION);
    CHECK(m.savedMasterVolume == 20);
    CHECK(m.muteMask == MUTE_BIT_MASTER);
    Show(ClickMasterMute(m));
    CHECK(screen.text[IDC_MASTER_EDIT] == "-20dB");
    CHECK(screen.slider[IDC_MASTER_SLIDER] == 20);
    CHECK(screen.text[IDC_MASTER_MUTE] == NOT_MUTED_CAPTION);
    CHECK(m.muteMask == 0);

    // At 60 by the slider, from start: muted without saving, so a click gives 0 dB.
    ResetAllParameters(m);
    // With the saved value zeroed, the unmute after a slider mute lands at 0dB.
    m.savedMasterVolume = 0;
    Show(MoveMasterSlider(m, 60));
    CHECK(screen.text[IDC_MASTER_EDIT] == "OFF");
    CHECK(screen.text[IDC_MASTER_MUTE] == MUTED_CAPTION);
    CHECK(screen.focus == IDC_MASTER_EDIT);
    CHECK(screen.selected == IDC_MASTER_EDIT);
    Show(ClickMasterMute(m));
    CHECK(screen.text[IDC_MASTER_EDIT] == "0dB");
    CHECK(m.muteMask == 0);

    // Leaving the box the slider focused changes nothing.
    Show(MoveMasterSlider(m, 20));
    const Model before = m;
    // The box holds "-20dB" as the slider wrote it, which is the text a commit would produce. The
    // commit therefore stores nothing and returns no slider position.
    const MasterView left = CommitMasterVolumeText(m, screen.text[IDC_MASTER_EDIT]);
    CHECK(left.text == "-20dB");
    CHECK(!left.position);
    CHECK(SameModel(before));
}

TEST_CASE("The vertical sliders: level sliders by channel, then the master")
{
    // FindVerticalSlider maps a control id to a slider kind and channel index; an id that is not a
    // vertical slider, such as the master edit box, gives NONE.
    CHECK(FindVerticalSlider(1195).kind == SliderKind::CHANNEL_LEVEL);
    CHECK(FindVerticalSlider(1195).index == CH4);
    CHECK(FindVerticalSlider(1191).index == 15);
    CHECK(FindVerticalSlider(IDC_MASTER_SLIDER).kind == SliderKind::MASTER);
    CHECK(FindVerticalSlider(IDC_MASTER_EDIT).kind == SliderKind::NONE);
}

TEST_CASE_FIXTURE(StripFixture, "Phase: a click inverts, the next restores; a bridged partner takes the new state")
{
    // Phase bits follow the channel index: CH1 is 0x1 and CH2 is 0x2.
    Show(ClickPhase(m, CH1));
    CHECK(m.phaseMask == 0x1);
    CHECK(PhaseCaption(CH1) == IDS_PHASE_INVERTED);
    Show(ClickPhase(m, CH1));
    CHECK(m.phaseMask == 0);
    CHECK(PhaseCaption(CH1) == IDS_PHASE_NORMAL);

    // With pair 0 bridged, clicking CH2 flips CH2 and gives CH1 the same new state, so 0x1 becomes
    // 0x3. A click on CH1 then clears both.
    m.bridgeMode[0] = BRIDGE_BASIS_FIRST;
    m.phaseMask = 0x1;
    Show(ClickPhase(m, CH2));
    CHECK(m.phaseMask == 0x3);
    CHECK(PhaseCaption(CH1) == IDS_PHASE_INVERTED);
    CHECK(PhaseCaption(CH2) == IDS_PHASE_INVERTED);
    Show(ClickPhase(m, CH1));
    CHECK(m.phaseMask == 0);
    CHECK(PhaseCaption(CH2) == IDS_PHASE_NORMAL);

    // Unbridged, a click changes only its own channel's bit.
    m.bridgeMode[0] = BRIDGE_OFF;
    Show(ClickPhase(m, CH2));
    CHECK(m.phaseMask == 0x2);
}

namespace {

// CH3/CH4 before they are bridged, CH4 the current channel.
struct BridgeFixture : StripFixture {
    // CH3 gets distinct filter, band 5 EQ, routing and delay values, so each copy into CH4 can be
    // checked. CH4's two delay sets leave it a previous value of 20.
    BridgeFixture()
    {
        m.currentChannel = CH4;
        m.channelGain[CH3] = 600;
        m.channelGain[CH4] = 200;
        m.mutedGain[CH4] = 50;
        m.phaseMask = 1 << CH3;
        // The two routing masks differ, so bridging must repaint CH4's cells for the inputs that
        // differ.
        m.routing[CH3] = 0x000004;
        m.routing[CH4] = 0x000008;
        m.delay[CH3].SetValue(96);
        m.delay[CH4].SetValue(10);
        m.delay[CH4].SetValue(20);
        m.hpfFreq[CH3] = 80;
        m.hpfType[CH3] = FILTER_BESSEL;
        m.lpfSlope[CH3] = SLOPE_48DB;
        m.lpfFreq[CH3] = 9000;
        m.eqGain[CH3][5] = 120;
        m.eqFreq[CH3][5] = 333;
        m.eqQ[CH3][5] = 2.5;
        // Band 5's Q index and gain backup are set here so the test can show that bridging resets
        // them in CH4 instead of copying them.
        m.eqQIndex[CH3][5] = 40;
        m.eqGainBackup[CH3][5] = 111;
    }
};

}  // namespace

TEST_CASE_FIXTURE(BridgeFixture, "Bridging CH3/CH4 after Yes copies CH3 to CH4 and makes CH3 current")
{
    // The question for pair 1 names CH3 first, the channel the settings are copied from.
    const std::optional<StripQuestion> q = BridgeQuestion(m, 1);
    REQUIRE(q);
    CHECK(*q == StripQuestion{IDS_CONFIRM_BRIDGE, CH3, CH4});
    // After Yes, CH3's gain, phase, filters, EQ, routing and delay are copied into CH4. CH3 then
    // becomes the current channel with its box focused and selected.
    Show(ToggleBridge(m, 1, Answer::YES));
    CHECK(m.bridgeMode[1] == BRIDGE_BASIS_FIRST);
    CHECK(m.channelGain[CH4] == 600);
    CHECK(Box(CH4) == "OFF");
    CHECK(Box(CH3) == "OFF");
    CHECK(Slider(CH4) == 600);
    CHECK(m.muteMask == ChannelMuteBit(CH4));  // CH3's own bit untouched
    CHECK(MuteCaption(CH4) == MUTED_CAPTION);
    // CH4's saved level of 50 survives the copy.
    CHECK(m.mutedGain[CH4] == 50);
    CHECK(m.currentChannel == CH3);
    CHECK(screen.focus == res::GAIN_EDIT_IDS[CH3]);
    CHECK(screen.selected == res::GAIN_EDIT_IDS[CH3]);
    CHECK(m.phaseMask == ((1 << CH3) | (1 << CH4)));
    CHECK(PhaseCaption(CH4) == IDS_PHASE_INVERTED);
    CHECK(m.hpfFreq[CH4] == 80);
    CHECK(m.graphHpfFreq[CH4] == 80);
    CHECK(m.hpfType[CH4] == FILTER_BESSEL);
    CHECK(m.lpfSlope[CH4] == SLOPE_48DB);
    CHECK(m.graphLpfFreq[CH4] == 9000);
    CHECK(m.eqGain[CH4][5] == 120);
    CHECK(m.graphEqGain[CH4][5] == 120);
    CHECK(m.graphEqFreq[CH4][5] == 333);
    CHECK(m.graphEqQ[CH4][5] == 2.5);
    // Band 5's Q index and gain backup in CH4 take the defaults instead of CH3's values.
    CHECK(m.eqQIndex[CH4][5] == DEFAULT_BAND_Q_INDEX);
    CHECK(m.eqGainBackup[CH4][5] == DEFAULT_BAND_GAIN);
    CHECK(m.routing[CH4] == 0x000004);
    CHECK(m.delay[CH4].GetValue() == 96);
    // The delay copy keeps CH4's previous value of 20.
    CHECK(m.delay[CH4].GetPrevValue() == 20);
    CHECK(screen.delayRefreshed == std::vector<int>{CH4});
    CHECK(screen.eqRefreshes == 1);
    CHECK(screen.graphRefreshes == 1);
    CHECK(screen.channelButtonRedraws == 1);
    // Exactly CH4's cells of the inputs whose bits differ, and the clicked
    // button, the mute and the phase button of CH4.
    CHECK(screen.invalidated == std::set<int>{1338, 1339, res::BRIDGE_BUTTON_IDS[1], res::MUTE_BUTTON_IDS[CH4],
                                              res::PHASE_BUTTON_IDS[CH4]});
    // Ties the expected id 1338 to the id table as CH4's routing cell for input 2.
    CHECK(res::ROUTING_CELL_IDS[CH4][2] == 1338);
}

TEST_CASE_FIXTURE(BridgeFixture, "Bridging with equal routing and delays repaints no cell and keeps the delay's previous value")
{
    m.routing[CH4] = m.routing[CH3];
    // Setting 96 makes 20 the previous value, so the later check shows that bridging made no
    // further set.
    m.delay[CH4].SetValue(96);
    Show(ToggleBridge(m, 1, Answer::YES));
    CHECK(screen.delayRefreshed.empty());
    CHECK(m.delay[CH4].GetPrevValue() == 20);
    for (int id : res::ROUTING_CELL_IDS[CH4]) CHECK(screen.invalidated.count(id) == 0);
}

TEST_CASE_FIXTURE(BridgeFixture, "No leaves the model; switching off copies nothing")
{
    const Model before = m;
    // No stores nothing, yet it still redraws the channel buttons and repaints the bridge button.
    Show(ToggleBridge(m, 1, Answer::NO));
    CHECK(SameModel(before));
    CHECK(screen.channelButtonRedraws == 1);
    CHECK(screen.invalidated.count(res::BRIDGE_BUTTON_IDS[1]) == 1);

    m.bridgeMode[1] = BRIDGE_BASIS_FIRST;
    // A bridged pair asks no question. Switching off with NOT_ASKED changes only bridgeMode, as
    // restoring the mode and comparing bytes shows.
    CHECK_FALSE(BridgeQuestion(m, 1));
    const Model on = m;
    Show(ToggleBridge(m, 1, Answer::NOT_ASKED));
    CHECK(m.bridgeMode[1] == BRIDGE_OFF);
    m.bridgeMode[1] = BRIDGE_BASIS_FIRST;
    CHECK(SameModel(on));

    // A read-back that bridged the pair while the question was up: Yes switches nothing off.
    Show(ToggleBridge(m, 1, Answer::YES));
    CHECK(m.bridgeMode[1] == BRIDGE_BASIS_FIRST);
}

TEST_CASE_FIXTURE(StripFixture, "The hidden box 1199 stores its choice and nothing else")
{
    // The choice is returned as well as stored, and bridge pair 0 stays off.
    CHECK(SelectQuadBridge(m, 3) == 3);
    CHECK(m.quadBridgeMode == 3);
    CHECK(m.bridgeMode[0] == BRIDGE_OFF);
}

namespace {

// Gives each channel a distinct band 7 gain, HPF frequency and LPF type, so copies from a leader
// can be seen.
struct LinkFixture : StripFixture {
    LinkFixture()
    {
        for (int c = 0; c < CHANNEL_COUNT; ++c) {
            m.eqGain[c][7] = 100 + c;
            m.hpfFreq[c] = 30 + c;
            m.lpfType[c] = c % 3;
        }
    }
    // A click answered by `answer` when it asks.
    void Click(int c, Answer answer = Answer::YES)
    {
        const unsigned bit = 1u << c;
        // The given answer is used only when LinkQuestion returns a question; otherwise NOT_ASKED
        // is passed.
        Show(ToggleLinkMember(m, bit, LinkQuestion(m, bit) ? answer : Answer::NOT_ASKED));
    }
};

}  // namespace

TEST_CASE_FIXTURE(LinkFixture, "Link groups: forming, joining, leaving and dissolving")
{
    SUBCASE("the current channel's own button forms a group of one without a question")
    {
        // With no group yet, clicking the current channel's own button needs no question.
        CHECK_FALSE(LinkQuestion(m, 0x0001));
        Click(CH1);
        CHECK(m.linkGroups[0] == 0x0001);
        CHECK(LinkButtonBitmap(LinkGroupOf(m, 0x0001), 96) == 240);
    }
    SUBCASE("a free channel asks, naming the current one first; No changes nothing")
    {
        CHECK(LinkQuestion(m, 0x0004) == StripQuestion{IDS_CONFIRM_LINK, CH1, CH3});
        const Model before = m;
        Click(CH3, Answer::NO);
        CHECK(SameModel(before));
        CHECK(screen.channelButtonRedraws == 0);
        Click(CH3);
        // CH3 joins and takes CH1's band 7 gain of 100, HPF of 30 and LPF type 0. Only the two
        // link buttons are repainted, and the EQ controls are not refreshed.
        CHECK(m.linkGroups[0] == 0x0005);
        CHECK(m.eqGain[CH3][7] == 100);
        CHECK(m.graphEqGain[CH3][7] == 100);
        CHECK(m.hpfFreq[CH3] == 30);
        CHECK(m.lpfType[CH3] == 0);
        CHECK(screen.invalidated == std::set<int>{res::LINK_BUTTON_IDS[CH1], res::LINK_BUTTON_IDS[CH3]});
        CHECK(screen.graphRefreshes == 1);
        CHECK(screen.eqRefreshes == 0);
        CHECK(screen.channelButtonRedraws == 1);
    }
    SUBCASE("a member current: the question names it, the newcomer gets the leader's settings")
    {
        // Group 0 holds CH1, CH2 and CH3 with CH2 current; CH1 is the leader whose settings are
        // copied.
        m.linkGroups[0] = 0x0007;
        m.currentChannel = CH2;
        CHECK(LinkQuestion(m, 0x0010) == StripQuestion{IDS_CONFIRM_LINK, CH2, 4});
        Click(4);
        CHECK(m.linkGroups[0] == 0x0017);
        CHECK(m.eqGain[4][7] == 100);
        // Every member but the leader takes CH1's settings again.
        CHECK(m.eqGain[CH2][7] == 100);
        CHECK(m.eqGain[CH3][7] == 100);
        // The group has three members besides the leader, and there are three graph refreshes.
        CHECK(screen.graphRefreshes == 3);
        CHECK(screen.invalidated == std::set<int>{res::LINK_BUTTON_IDS[4]});
    }
    SUBCASE("a member leaves silently and keeps its settings; the leader alone stays a group")
    {
        // CH3 leaves without a question and keeps its own 102. CH1 alone still forms group 0 for
        // LinkGroupOf.
        m.linkGroups[0] = 0x0005;
        CHECK_FALSE(LinkQuestion(m, 0x0004));
        Click(CH3);
        CHECK(m.linkGroups[0] == 0x0001);
        CHECK(m.eqGain[CH3][7] == 102);
        CHECK(screen.invalidated == std::set<int>{res::LINK_BUTTON_IDS[CH3]});
        CHECK(LinkButtonBitmap(LinkGroupOf(m, 0x0004), 96) == 268);
        CHECK(LinkGroupOf(m, 0x0001) == 0);
    }
    SUBCASE("the leader dissolves its group and every member's button is repainted")
    {
        // The mask 0x0115 holds indexes 0, 2, 4 and 8. The leader's click clears it, repaints all
        // four buttons, and leaves each member's settings as they were.
        m.linkGroups[0] = 0x0115;
        Click(CH1);
        CHECK(m.linkGroups[0] == 0);
        CHECK(screen.invalidated == std::set<int>{res::LINK_BUTTON_IDS[0], res::LINK_BUTTON_IDS[2],
                                                  res::LINK_BUTTON_IDS[4], res::LINK_BUTTON_IDS[8]});
        CHECK(m.eqGain[CH3][7] == 102);
    }
    SUBCASE("a channel in two received masks belongs to the lower one")
    {
        // CH3 is in both groups 1 and 2, and LinkGroupOf picks group 1.
        m.linkGroups[1] = 0x0006;
        m.linkGroups[2] = 0x000C;
        CHECK(LinkGroupOf(m, 0x0004) == 1);
        CHECK(LinkButtonBitmap(LinkGroupOf(m, 0x0004), 96) == 241);
        Click(CH3);  // a member of group 1, not its leader: leaves group 1 only
        CHECK(m.linkGroups[1] == 0x0002);
        CHECK(m.linkGroups[2] == 0x000C);
        // Once out of group 1, CH3 is found in group 2.
        CHECK(LinkGroupOf(m, 0x0004) == 2);
    }
}

TEST_CASE("Link button bitmaps by group and DPI band")
{
    // Only groups 0 and 15 are set here; the bitmap id depends on the group found and on the DPI
    // passed.
    Model m;
    m.linkGroups[0] = 0x0005;
    CHECK(LinkButtonBitmap(LinkGroupOf(m, 0x0004), 96) == 240);
    CHECK(LinkButtonBitmap(LinkGroupOf(m, 0x0004), 144) == 476);
    CHECK(LinkButtonBitmap(LinkGroupOf(m, 0x0008), 96) == 268);
    m.linkGroups[15] = 0x8000;
    CHECK(LinkButtonBitmap(LinkGroupOf(m, 0x8000), 192) == 891);
}
