// The entry boxes' rules driven through a fake main window that carries out
// their commands the way the real window does: texts (a new text drops the
// selection), selection, focus, sliders, and the main window's answers to
// the boxes' messages.
#include <doctest/doctest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channels/delay_boxes.h"
#include "channels/delays.h"
#include "channels/level_boxes.h"
#include "channels/levels.h"
#include "eq/band_boxes.h"
#include "eq/eq_values.h"
#include "model/defaults.h"
#include "model/delay_format.h"
#include "model/values.h"
#include "model/keys.h"
#include "res/control_ids.h"
#include "view/focus_neighbours.h"

using namespace kestra;

namespace {

// One edit box as the fake window keeps it. A slider of -1 means no slider command has reached the
// box, which tests use to show that a refused entry left the slider alone.
struct FakeBox {
    std::string text;
    bool selected = false;
    bool enabled = true;
    int slider = -1;
};

// A message that a box's rules addressed to the parent, recorded for checking rather than carried
// out.
struct Sent {
    unsigned message;
    int wParam;
    int lParam;
    MessageTarget target;
};

// Holds the model, every box the tests touch and the focus, and carries out BoxCommands the way
// the real window does.
class FakeMainWindow {
public:
    // Starts from the model's reset values, which the tests rely on, for example a band gain of
    // 150 and a band frequency of 50.
    FakeMainWindow() { ResetAllParameters(m); }

    Model m;
    // Boxes keyed by row and index are created on first access with empty text, so a test can
    // address any box without setting it up.
    std::map<std::pair<int, int>, FakeBox> boxes;
    // Empty until a TakeFocus command or a test sets it.
    std::optional<BoxRef> focus;
    std::vector<Sent> toParent;
    // The master box is kept apart; only DeliverMaster applies its commands.
    FakeBox master;
    int masterMuteCaption = 0;

    FakeBox& Box(BoxRef r) { return boxes[{static_cast<int>(r.row), r.index}]; }

    // Builds a new rules object over the live model for every event, so anything that must last
    // between events lives in m. Level boxes get true as the last argument for CH1 to CH6 and
    // false from CH7 on. A delay box gets its channel's holder, the unit, the maximum and true,
    // where the calculator test passes false.
    std::unique_ptr<BoxRules> RulesFor(BoxRef r)
    {
        switch (r.row) {
        case BoxRow::BandFreq: return std::make_unique<BandFreqBoxRules>(m, r.index);
        case BoxRow::BandGain: return std::make_unique<BandGainBoxRules>(m, r.index);
        case BoxRow::BandQ: return std::make_unique<BandQBoxRules>(m, r.index);
        case BoxRow::HighPassFreq: return std::make_unique<CrossoverBoxRules>(m, FREQ_KIND_HIGH_PASS);
        case BoxRow::LowPassFreq: return std::make_unique<CrossoverBoxRules>(m, FREQ_KIND_LOW_PASS);
        case BoxRow::Delay: return std::make_unique<DelayBoxRules>(m.delay[r.index], m.delayUnit, m.maxDelay, true);
        case BoxRow::Level: return std::make_unique<LevelBoxRules>(m, r.index, 0, r.index < 6);
        }
        return nullptr;
    }

    // On Enter the event carries the box's current text, read at that moment as the real window
    // does. The commands are applied before the reaction is returned, so callers can check both
    // passOn and the resulting boxes.
    BoxReaction Deliver(BoxRef r, BoxEvent e)
    {
        if (e.input == BoxInput::PreKeyDown && e.key == VKEY_RETURN) e.text = Box(r).text;
        std::unique_ptr<BoxRules> rules = RulesFor(r);
        BoxReaction reaction = React(*rules, e);
        Apply(r, reaction.commands);
        return reaction;
    }

    // The master box's counterpart of Deliver. SetText replaces the whole FakeBox, which also
    // clears the selection and puts the slider back to -1, so a SetSlider shows only if it comes
    // after. The checks fail the test if the master rules ever send a message or move the focus.
    BoxReaction DeliverMaster(BoxEvent e)
    {
        if (e.input == BoxInput::PreKeyDown && e.key == VKEY_RETURN) e.text = master.text;
        MasterBoxRules rules(m);
        BoxReaction reaction = React(rules, e);
        for (const BoxCommand& c : reaction.commands) {
            if (c.kind == BoxCommand::SetText) master = FakeBox{c.text};
            if (c.kind == BoxCommand::SelectAll) master.selected = true;
            if (c.kind == BoxCommand::SetSlider) master.slider = c.value;
            if (c.kind == BoxCommand::MuteCaption) masterMuteCaption = c.value;
            CHECK(c.kind != BoxCommand::Send);
            CHECK(c.kind != BoxCommand::FocusBox);
        }
        return reaction;
    }

private:
    // Commands apply in order to the box that got the event. SetText drops the selection like the
    // real control, so a select has to follow it. FocusBox re-enters Deliver with a FocusRequest
    // for the target box, whose own rules then take the focus and select.
    void Apply(BoxRef r, const std::vector<BoxCommand>& commands)
    {
        FakeBox& box = Box(r);
        for (const BoxCommand& c : commands) {
            switch (c.kind) {
            case BoxCommand::SetText:
                box.text = c.text;
                box.selected = false;
                break;
            case BoxCommand::SelectAll: box.selected = true; break;
            case BoxCommand::TakeFocus:
                // A disabled box cannot take the focus; it only selects its text.
                if (box.enabled) focus = r;
                break;
            case BoxCommand::SetSlider: box.slider = c.value; break;
            case BoxCommand::MuteCaption: break;
            case BoxCommand::FocusBox: Deliver(c.box, BoxEvent{BoxInput::FocusRequest}); break;
            case BoxCommand::Send:
                // Parent messages are only recorded; messages to the main window are answered at
                // once by MainWindowMessage.
                if (c.target == MessageTarget::Parent)
                    toParent.push_back({c.message, c.wParam, c.lParam, c.target});
                else
                    MainWindowMessage(c.message, c.wParam);
                break;
            }
        }
    }

    // Redraws level boxes from views: text and slider, with the selection cleared.
    void ShowLevels(const std::vector<LevelView>& views)
    {
        for (const LevelView& v : views) {
            FakeBox& box = Box({BoxRow::Level, v.channel});
            box.text = v.text;
            box.selected = false;
            box.slider = v.position;
        }
    }

    void MainWindowMessage(unsigned message, int wParam)
    {
        // A step redraws whatever LevelStepViews returns for the channel in wParam.
        if (message == MSG_LEVEL_STEP) {
            ShowLevels(LevelStepViews(m, wParam));
        } else if (message == MSG_LEVEL_COMMIT) {
            // A parse result of 1 is shown like a step; any other result puts the stored gain's
            // text back.
            if (ParseLevelText(m, Box({BoxRow::Level, wParam}).text, wParam, 0) == 1)
                MainWindowMessage(MSG_LEVEL_STEP, wParam);
            else
                ShowLevels({LevelView{wParam, m.channelGain[wParam], FormatLevel(wParam)}});
        } else if (message == MSG_EDIT_FOCUS) {
            // Focus moves only from a delay or level box, to the neighbour for the key held in
            // wParam.
            if (!focus || (focus->row != BoxRow::Delay && focus->row != BoxRow::Level)) return;
            if (auto next = ChannelRowNeighbour(m.deviceType, *focus, wParam))
                Deliver(*next, BoxEvent{BoxInput::FocusRequest});
        } else if (message == MSG_DELAY_CHANGED) {
            // Passes the focused delay channel, or -1, then rewrites the text of each channel
            // DelayChanged returns, leaving the selection as it was.
            const int channel = focus && focus->row == BoxRow::Delay ? focus->index : -1;
            for (int c : DelayChanged(m, channel)) {
                std::string text;
                FormatDelay(m.delay[c].GetValue(), text, m.delayUnit);
                Box({BoxRow::Delay, c}).text = text;
            }
        }
    }

    std::string FormatLevel(int channel)
    {
        std::string text;
        FormatChannelGain(text, m, channel);
        return text;
    }
};

// A key event: the input kind and the key code.
BoxEvent Key(BoxInput input, int key) { return BoxEvent{input, key}; }
// A wheel event: the delta in wheel units and whether the box has the focus.
BoxEvent Wheel(int delta, bool focused) { return BoxEvent{BoxInput::Wheel, 0, delta, focused}; }

// The gain box of band 5.
const BoxRef GAIN5{BoxRow::BandGain, 4};

}  // namespace

TEST_CASE("Only one wheel notch steps, and only over the focused box")
{
    // Each box gets values away from its bounds below, so a single notch must change the model.
    const BoxRef boxes[] = {{BoxRow::BandFreq, 4}, GAIN5,          {BoxRow::BandQ, 4},   {BoxRow::HighPassFreq, 0},
                            {BoxRow::Delay, 2},    {BoxRow::Level, 2}, {BoxRow::Level, 9}};
    for (const BoxRef& box : boxes) {
        CAPTURE(static_cast<int>(box.row));
        FakeMainWindow w;
        w.m.eqFreq[0][4] = 1000;
        w.m.hpfFreq[0] = 1000;
        w.m.delay[2].SetValue(100);
        w.m.channelGain[2] = w.m.channelGain[9] = 100;
        // A copy of the whole model, compared byte for byte after the checks.
        const Model before = w.m;
        // Only a delta of exactly one notch counts; larger, smaller or reversed multiples do
        // nothing.
        for (int delta : {240, 30, -240, -30}) CHECK(w.Deliver(box, Wheel(delta, true)).commands.empty());
        // Over an unfocused box a notch gives no commands, and as the next check shows, it is
        // passed on.
        CHECK(w.Deliver(box, Wheel(WHEEL_NOTCH, false)).commands.empty());
        CHECK(w.Deliver(box, Wheel(-WHEEL_NOTCH, false)).passOn);
        CHECK(std::memcmp(&before, &w.m, sizeof before) == 0);
        CHECK(!w.Deliver(box, Wheel(WHEEL_NOTCH, true)).commands.empty());
        CHECK(std::memcmp(&before, &w.m, sizeof before) != 0);
    }
    FakeMainWindow w;
    // A notch up lowers masterVolume, here from 10 to 9.
    w.m.masterVolume = 10;
    CHECK(w.DeliverMaster(Wheel(240, true)).commands.empty());
    CHECK(w.DeliverMaster(Wheel(-WHEEL_NOTCH, false)).commands.empty());
    w.DeliverMaster(Wheel(WHEEL_NOTCH, true));
    CHECK(w.m.masterVolume == 9);
}

TEST_CASE("A click and the release of an arrow select the whole text; Enter is never consumed")
{
    FakeMainWindow w;
    // One window serves every box, and each box is reset to "abc" before use.
    const BoxRef boxes[] = {{BoxRow::BandFreq, 0}, GAIN5, {BoxRow::BandQ, 30}, {BoxRow::LowPassFreq, 0},
                            {BoxRow::Delay, 7},    {BoxRow::Level, 0}, {BoxRow::Level, 12}};
    for (const BoxRef& box : boxes) {
        CAPTURE(static_cast<int>(box.row));
        w.Box(box) = FakeBox{"abc"};
        const BoxReaction click = w.Deliver(box, BoxEvent{BoxInput::Click});
        CHECK(!click.passOn);
        CHECK(w.Box(box).selected);
        CHECK(w.focus == box);
        // The click's last command is the select-all.
        CHECK(click.commands.back() == SelectAllCommand(true));

        w.Box(box).selected = false;
        // Releasing an arrow selects the text and still passes the key on; releasing a letter
        // selects nothing.
        CHECK(w.Deliver(box, Key(BoxInput::KeyUp, VKEY_DOWN)).passOn);
        CHECK(w.Box(box).selected);
        w.Box(box).selected = false;
        w.Deliver(box, Key(BoxInput::KeyUp, 'A'));
        CHECK(!w.Box(box).selected);

        // Enter and the navigation keys pass on at both press and release, even when they move the
        // focus.
        for (int key : {VKEY_RETURN, VKEY_RIGHT, VKEY_LEFT, VKEY_NEXT, VKEY_PRIOR, VKEY_UP}) {
            CAPTURE(key);
            w.focus = box;
            CHECK(w.Deliver(box, Key(BoxInput::PreKeyDown, key)).passOn);
            CHECK(w.Deliver(box, Key(BoxInput::PreKeyUp, key)).passOn);
        }
    }
    CHECK(w.DeliverMaster(Key(BoxInput::PreKeyDown, VKEY_RETURN)).passOn);
}

TEST_CASE("Neighbours in the equaliser grid and between the crossover boxes")
{
    FakeMainWindow w;
    struct Case {
        BoxRef from;
        int key;
        BoxRef to;
    };
    // Band indices run from 0 to 30 and wrap at both ends. Page Down cycles frequency, Q, gain,
    // and Page Up goes the other way. Left and Right swap the two crossover boxes, and the page
    // keys leave them in place.
    const Case cases[] = {
        {{BoxRow::BandFreq, 30}, VKEY_RIGHT, {BoxRow::BandFreq, 0}}, {{BoxRow::BandFreq, 0}, VKEY_LEFT, {BoxRow::BandFreq, 30}},
        {{BoxRow::BandGain, 30}, VKEY_RIGHT, {BoxRow::BandGain, 0}}, {{BoxRow::BandQ, 0}, VKEY_LEFT, {BoxRow::BandQ, 30}},
        {{BoxRow::BandGain, 8}, VKEY_RIGHT, {BoxRow::BandGain, 9}},  {{BoxRow::BandQ, 4}, VKEY_NEXT, {BoxRow::BandGain, 4}},
        {{BoxRow::BandQ, 4}, VKEY_PRIOR, {BoxRow::BandFreq, 4}},    {{BoxRow::BandFreq, 4}, VKEY_NEXT, {BoxRow::BandQ, 4}},
        {{BoxRow::BandGain, 5}, VKEY_NEXT, {BoxRow::BandFreq, 5}},  {{BoxRow::BandGain, 5}, VKEY_PRIOR, {BoxRow::BandQ, 5}},
        {{BoxRow::HighPassFreq, 0}, VKEY_RIGHT, {BoxRow::LowPassFreq, 0}},
        {{BoxRow::HighPassFreq, 0}, VKEY_LEFT, {BoxRow::LowPassFreq, 0}},
        {{BoxRow::LowPassFreq, 0}, VKEY_LEFT, {BoxRow::HighPassFreq, 0}},
        {{BoxRow::LowPassFreq, 0}, VKEY_NEXT, {BoxRow::LowPassFreq, 0}},
        {{BoxRow::HighPassFreq, 0}, VKEY_PRIOR, {BoxRow::HighPassFreq, 0}},
    };
    for (const Case& c : cases) {
        CAPTURE(static_cast<int>(c.from.row));
        CAPTURE(c.from.index);
        CAPTURE(c.key);
        w.focus = c.from;
        // The target's selection is cleared first: a move must select the new box, and a key that
        // leaves the focus in place selects nothing.
        w.Box(c.to).selected = false;
        w.Deliver(c.from, Key(BoxInput::PreKeyDown, c.key));
        CHECK(w.focus == c.to);
        CHECK(w.Box(c.to).selected == !(c.to == c.from));
    }

    // Three Page Downs come back to the gain box; a move commits nothing itself.
    w.focus = GAIN5;
    w.Box(GAIN5).text = "3";
    // Gain to frequency, to Q, and back to gain.
    for (int i = 0; i < 3; ++i) w.Deliver(*w.focus, Key(BoxInput::PreKeyDown, VKEY_NEXT));
    CHECK(w.focus == GAIN5);
    // "3" was never committed, so the band keeps the reset gain of 150.
    CHECK(w.m.eqGain[0][4] == 150);

    // A disabled target keeps the focus where it was and only selects its text.
    w.Box({BoxRow::BandFreq, 4}).enabled = false;
    w.Box({BoxRow::BandFreq, 4}).selected = false;
    w.Deliver(GAIN5, Key(BoxInput::PreKeyDown, VKEY_NEXT));
    CHECK(w.focus == GAIN5);
    CHECK(w.Box({BoxRow::BandFreq, 4}).selected);
}

TEST_CASE("The delay and level rows wrap among the device type's channels")
{
    struct Case {
        int type;
        BoxRow row;
        int from;
        int key;
        int to;
    };
    // The rows wrap within the device's channel count. The last two cases start on CH10 of a
    // six-channel device, and both arrows land on CH1.
    const Case cases[] = {
        {DEVICE_6CH, BoxRow::Delay, 5, VKEY_RIGHT, 0},   {DEVICE_6CH, BoxRow::Delay, 0, VKEY_LEFT, 5},
        {DEVICE_10CH, BoxRow::Level, 9, VKEY_RIGHT, 0},  {DEVICE_10CH, BoxRow::Level, 0, VKEY_LEFT, 9},
        {DEVICE_12CH, BoxRow::Delay, 0, VKEY_LEFT, 11},  {DEVICE_12CH, BoxRow::Delay, 11, VKEY_RIGHT, 0},
        {DEVICE_16CH, BoxRow::Delay, 15, VKEY_RIGHT, 0}, {DEVICE_16CH, BoxRow::Level, 15, VKEY_RIGHT, 0},
        {DEVICE_8CH, BoxRow::Level, 7, VKEY_RIGHT, 0},   {DEVICE_8CH, BoxRow::Delay, 3, VKEY_RIGHT, 4},
        {DEVICE_6CH, BoxRow::Level, 9, VKEY_LEFT, 0},    {DEVICE_6CH, BoxRow::Level, 9, VKEY_RIGHT, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.from);
        CAPTURE(c.key);
        // A fresh window per case, since the device type and the focus differ.
        FakeMainWindow w;
        w.m.deviceType = c.type;
        w.focus = BoxRef{c.row, c.from};
        w.Deliver(*w.focus, Key(BoxInput::PreKeyDown, c.key));
        CHECK(w.focus == BoxRef{c.row, c.to});
        CHECK(w.Box({c.row, c.to}).selected);
        // Page keys stay in a channel box.
        w.Deliver(*w.focus, Key(BoxInput::PreKeyDown, VKEY_NEXT));
        CHECK(w.focus == BoxRef{c.row, c.to});
    }
    // CH5's delay box is 1007, not the 1006 that follows 1005 by number.
    CHECK(res::DELAY_EDIT_IDS[ChannelRowNeighbour(DEVICE_6CH, {BoxRow::Delay, 3}, VKEY_RIGHT)->index] == 1007);

    // The master box takes no part in focus moves.
    FakeMainWindow w;
    // The arrow and page keys give the master box no commands.
    for (int key : {VKEY_RIGHT, VKEY_LEFT, VKEY_NEXT, VKEY_PRIOR})
        CHECK(w.DeliverMaster(Key(BoxInput::PreKeyDown, key)).commands.empty());
    CHECK(w.DeliverMaster(BoxEvent{BoxInput::FocusRequest}).commands.empty());
}

TEST_CASE("A refused Enter shows the stored value, selected")
{
    FakeMainWindow w;
    // Band gain is stored as 150 minus tenths of a dB: 120 shows as 3.0, and the later gain test
    // shows 149 as 0.1.
    w.m.eqGain[0][4] = 120;
    w.Box(GAIN5) = FakeBox{"16"};
    // "16" is refused, so the stored value comes back selected and the slider is not touched.
    w.Deliver(GAIN5, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.Box(GAIN5).text == "3.0");
    CHECK(w.Box(GAIN5).selected);
    CHECK(w.Box(GAIN5).slider == -1);

    const BoxRef freq{BoxRow::BandFreq, 4};
    w.Box(freq) = FakeBox{"1k"};
    // The reset frequency 50 replaces "1k", and the selection comes only when Enter is released.
    w.Deliver(freq, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.Box(freq).text == "50");
    w.Deliver(freq, Key(BoxInput::PreKeyUp, VKEY_RETURN));
    CHECK(w.Box(freq).selected);

    // A taken frequency stays as typed.
    w.Box(freq) = FakeBox{"0500"};
    // Accepted text stays as typed until the box loses focus; BandFreqKillFocus then normalises
    // "0500" to "500".
    w.Deliver(freq, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.Box(freq).text == "0500");
    CHECK(w.m.eqFreq[0][4] == 500);
    CHECK(BandFreqKillFocus(w.m, 4, "0500") == std::vector<BoxCommand>{SetTextCommand("500")});

    const BoxRef delay{BoxRow::Delay, 1};
    // 48 delay steps show as 1.000 in the default unit. The refused "-1" leaves GetPrevValue at
    // 48, so no change was recorded.
    w.m.delay[1].SetValue(48);
    w.Box(delay) = FakeBox{"-1"};
    w.Deliver(delay, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.Box(delay).text == "1.000");
    CHECK(w.Box(delay).selected);
    CHECK(w.m.delay[1].GetPrevValue() == 48);

    const BoxRef level{BoxRow::Level, 2};
    // Channel gain counts tenths of a dB down, so 125 shows as -12.5dB.
    w.m.channelGain[2] = 125;
    w.Box(level) = FakeBox{"5"};
    w.Deliver(level, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.Box(level).text == "-12.5dB");
    CHECK(w.Box(level).selected);

    // masterVolume 12 shows as -12dB. The slider staying at -1 means no slider command came after
    // the last SetText.
    w.m.masterVolume = 12;
    w.master = FakeBox{"-12dB"};
    w.DeliverMaster(Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.master.text == "-12dB");
    CHECK(w.master.slider == -1);
}

TEST_CASE("The Q box's Enter copies the stored Q to the linked channels even when refused")
{
    FakeMainWindow w;
    // Bits 0 and 1 of link group 0 link CH1 and CH2.
    w.m.linkGroups[0] = 0b11;
    w.m.eqQ[0][4] = 2.5;
    w.m.eqQ[1][4] = 7.0;
    const BoxRef q{BoxRow::BandQ, 4};
    w.Box(q) = FakeBox{"abc"};
    // The refused text still copies CH1's stored Q of 2.5 to CH2's band 5.
    w.Deliver(q, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.Box(q).text == "2.50");
    CHECK(w.Box(q).selected);
    CHECK(w.m.eqQ[1][4] == 2.5);

    // A step at the end of the table copies nothing.
    w.m.eqQIndex[0][4] = 111;
    // At index 111 the Up step yields no commands, so CH2's Q is not copied again.
    w.m.eqQ[0][4] = 10.0;
    w.Box(q).text = "10.00";
    CHECK(w.Deliver(q, Key(BoxInput::KeyDown, VKEY_UP)).commands.empty());
    CHECK(w.m.eqQ[1][4] == 2.5);
}

TEST_CASE("Gain steps: text, slider and linked channels together, nothing at a bound")
{
    FakeMainWindow w;
    // Mask 0b101 in link group 2 links CH1 and CH3.
    w.m.linkGroups[2] = 0b101;
    // Up from 150 gives 149, shown as 0.1, with the slider and CH3 in step.
    w.Deliver(GAIN5, Key(BoxInput::KeyDown, VKEY_UP));
    CHECK(w.Box(GAIN5).text == "0.1");
    CHECK(w.Box(GAIN5).slider == 149);
    CHECK(w.m.eqGain[2][4] == 149);
    w.focus = GAIN5;
    // Two notches down take 149 to 150 and then 151, shown as -0.1; a wheel step leaves the gain
    // text unselected.
    w.Deliver(GAIN5, Wheel(-WHEEL_NOTCH, true));
    w.Deliver(GAIN5, Wheel(-WHEEL_NOTCH, true));
    CHECK(w.Box(GAIN5).text == "-0.1");
    CHECK(!w.Box(GAIN5).selected);

    // At 0 the Up key is refused entirely: the typed text stays and CH3 keeps 151, so linked
    // channels move only with a step that takes place.
    w.m.eqGain[0][4] = 0;
    w.Box(GAIN5) = FakeBox{"typed"};
    CHECK(w.Deliver(GAIN5, Key(BoxInput::KeyDown, VKEY_UP)).commands.empty());
    CHECK(w.Box(GAIN5).text == "typed");
    CHECK(w.m.eqGain[2][4] == 151);
}

TEST_CASE("After a wheel step CH7 to CH16 keep their text selected, CH1 to CH6 do not")
{
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        CAPTURE(channel);
        FakeMainWindow w;
        const BoxRef box{BoxRow::Level, channel};
        w.focus = box;
        // From the reset gain of 0, one notch down gives 1, shown as -0.1dB. Whether the text
        // stays selected follows the flag RulesFor passes, which is true for indexes under 6.
        w.Deliver(box, Wheel(-WHEEL_NOTCH, true));
        CHECK(w.m.channelGain[channel] == 1);
        CHECK(w.Box(box).text == "-0.1dB");
        CHECK(w.Box(box).slider == 1);
        CHECK(w.Box(box).selected == (channel >= 6));
        CHECK(w.focus == box);
    }
}

TEST_CASE("Level boxes report to their window; a mix cell commits on leaving and moves by page keys")
{
    FakeMainWindow w;
    Model& m = w.m;
    // CH7's level box, with 0 as the third argument, reports its steps to the main window.
    LevelBoxRules ch7(m, 6, 0, false);
    // Up from gain 0 is already at the bound, so nothing is sent; Down sends a step. Page keys and
    // losing focus do nothing for this box.
    CHECK(React(ch7, Key(BoxInput::KeyDown, VKEY_UP)).commands.empty());
    CHECK(React(ch7, Key(BoxInput::KeyDown, VKEY_DOWN)).commands ==
          std::vector<BoxCommand>{SendCommand(MSG_LEVEL_STEP, 6, 0, MessageTarget::MainWindow)});
    CHECK(React(ch7, Key(BoxInput::PreKeyDown, VKEY_NEXT)).commands.empty());
    CHECK(React(ch7, BoxEvent{BoxInput::KillFocus}).commands.empty());

    // With 0x40 the box reports to its parent instead: it commits on losing focus and turns page
    // keys into MSG_EDIT_FOCUS. Its Down step also changes m.mixLevel[4][8] itself, since React
    // applies no commands.
    LevelBoxRules cell(m, 4, 0x40, false);
    CHECK(React(cell, BoxEvent{BoxInput::KillFocus}).commands ==
          std::vector<BoxCommand>{SendCommand(MSG_LEVEL_COMMIT, 4, 0x40, MessageTarget::Parent)});
    CHECK(React(cell, Key(BoxInput::PreKeyDown, VKEY_NEXT)).commands ==
          std::vector<BoxCommand>{SendCommand(MSG_EDIT_FOCUS, VKEY_NEXT, 0, MessageTarget::Parent)});
    CHECK(React(cell, Key(BoxInput::KeyDown, VKEY_DOWN)).commands ==
          std::vector<BoxCommand>{SendCommand(MSG_LEVEL_STEP, 4, 0x40, MessageTarget::Parent)});
    CHECK(m.mixLevel[4][8] == 1);

    // Enter in CH3's box commits through the main window and keeps all selected.
    const BoxRef ch3{BoxRow::Level, 2};
    // "-60" is accepted as 600 tenths; the box shows OFF and the channel's mute bit is set.
    w.Box(ch3) = FakeBox{"-60"};
    w.Deliver(ch3, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(m.channelGain[2] == 600);
    CHECK(w.Box(ch3).text == "OFF");
    CHECK(w.Box(ch3).selected);
    CHECK((m.muteMask & ChannelMuteBit(2)) != 0);

    // These rules only forward. With true, a notch up becomes MSG_SECONDS_STEP with VKEY_UP; Enter
    // and losing focus both send MSG_LEVEL_COMMIT.
    ForwardingBoxRules vol(false), seconds(true);
    CHECK(React(seconds, Wheel(WHEEL_NOTCH, true)).commands ==
          std::vector<BoxCommand>{SendCommand(MSG_SECONDS_STEP, VKEY_UP, 0, MessageTarget::Parent)});
    CHECK(React(vol, Key(BoxInput::PreKeyDown, VKEY_RETURN)).commands ==
          std::vector<BoxCommand>{SendCommand(MSG_LEVEL_COMMIT, 0, 0, MessageTarget::Parent)});
    CHECK(React(vol, BoxEvent{BoxInput::KillFocus}).commands ==
          React(vol, Key(BoxInput::PreKeyDown, VKEY_RETURN)).commands);
    CHECK(React(vol, BoxEvent{BoxInput::FocusRequest}).commands.empty());
}

TEST_CASE("Master box: steps show at once, the mute button follows at the release")
{
    FakeMainWindow w;
    // At masterVolume 60 a Down press gives no commands.
    w.m.masterVolume = 60;
    w.m.muteMask = MUTE_BIT_MASTER;
    CHECK(w.DeliverMaster(Key(BoxInput::KeyDown, VKEY_DOWN)).commands.empty());
    // Releasing Down leaves the mute as it was.
    w.DeliverMaster(Key(BoxInput::KeyUp, VKEY_DOWN));
    CHECK(w.m.muteMask == MUTE_BIT_MASTER);
    // Up shows -59dB and slider 59 at once, but the mute clears only when the key is released.
    w.DeliverMaster(Key(BoxInput::KeyDown, VKEY_UP));
    CHECK(w.master.text == "-59dB");
    CHECK(w.master.slider == 59);
    CHECK(w.m.muteMask == MUTE_BIT_MASTER);
    w.DeliverMaster(Key(BoxInput::KeyUp, VKEY_UP));
    CHECK(w.m.muteMask == 0);
    CHECK(w.master.selected);

    // "off" reads as OFF, and the mute returns only when Enter is released, along with mute
    // caption 1.
    w.master.text = "off";
    w.DeliverMaster(Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.master.text == "OFF");
    CHECK(w.m.muteMask == 0);
    w.DeliverMaster(Key(BoxInput::PreKeyUp, VKEY_RETURN));
    CHECK(w.m.muteMask == MUTE_BIT_MASTER);
    CHECK(w.masterMuteCaption == 1);
}

TEST_CASE("Delay boxes: a step tells the main window, a group follows, the calculator tells nobody")
{
    FakeMainWindow w;
    // Mask 0b10010 in delay group 0 groups CH2 and CH5.
    w.m.delayGroups[0] = 0b10010;
    w.m.delay[4].SetValue(30);
    const BoxRef ch2{BoxRow::Delay, 1};
    w.focus = ch2;
    // CH2 goes from 0 to 1 and CH5 follows from 30 to 31. The main window rewrites CH5's text: 31
    // / 48 is 0.6458, shown as 0.646.
    w.Deliver(ch2, Key(BoxInput::KeyDown, VKEY_UP));
    CHECK(w.m.delay[1].GetValue() == 1);
    CHECK(w.m.delay[4].GetValue() == 31);
    CHECK(w.Box({BoxRow::Delay, 4}).text == "0.646");

    // Enter on the unchanged text notifies with no difference.
    w.Box(ch2).text = "0.021";
    // "0.021" is CH2's current single step (1 / 48 is about 0.0208), so Enter changes nothing and
    // CH5 keeps 31.
    w.Deliver(ch2, Key(BoxInput::PreKeyDown, VKEY_RETURN));
    CHECK(w.m.delay[4].GetValue() == 31);

    // From 599 the Up step is refused, and GetPrevValue stays 599.
    w.m.delay[1].SetValue(599);
    CHECK(w.Deliver(ch2, Key(BoxInput::KeyDown, VKEY_UP)).commands.empty());
    CHECK(w.m.delay[1].GetPrevValue() == 599);

    // This holder belongs to no channel, and with false the box sends no message.
    DelayHolder distance;
    DelayBoxRules calc(distance, DELAY_UNIT_MS, 600, false);
    // "1" in milliseconds becomes 48 steps; the box gets its text and a select-all, and nothing is
    // sent.
    const std::vector<BoxCommand> enter = React(calc, BoxEvent{BoxInput::PreKeyDown, VKEY_RETURN, 0, false, "1"}).commands;
    CHECK(enter == std::vector<BoxCommand>{SetTextCommand("1.000"), SelectAllCommand(false)});
    CHECK(distance.GetValue() == 48);
    CHECK(React(calc, Key(BoxInput::PreKeyDown, VKEY_RIGHT)).commands.empty());
    CHECK(React(calc, BoxEvent{BoxInput::FocusRequest}).commands.empty());
    // One notch up makes 49 steps, shown as 1.021 (49 / 48 is about 1.0208), and the box takes the
    // focus itself.
    CHECK(React(calc, Wheel(WHEEL_NOTCH, true)).commands ==
          std::vector<BoxCommand>{SetTextCommand("1.021"), TakeFocusCommand(), SelectAllCommand(false)});
}
