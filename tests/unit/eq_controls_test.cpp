// Band lamps, bypass-all, resets, crossover boxes and the slider table.
#include <doctest/doctest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eq/band_controls.h"
#include "eq/crossover_select.h"
#include "eq/eq_reset.h"
#include "eq/slider_dispatch.h"
#include "model/defaults.h"
#include "view/button_faces.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

// The band that every row and check in this file works on; the tables expect every other band of
// CH1 to keep its default gain.
constexpr int B = 4;  // the band the tables use

// Starts from the all-defaults reset and offers setters that each return the fixture, so one
// chained expression can set the current channel, link groups, bridged pairs and band gains for a
// table row.
struct Fixture {
    Model m;
    Fixture() { ResetAllParameters(m); }
    // Channels count from zero here: Current(0) is CH1 and Current(4) is CH5 in the row names.
    Fixture& Current(int c) { m.currentChannel = c; return *this; }
    Fixture& Group(int index, std::initializer_list<int> channels)
    {
        // Each group is a bit mask with bit c for channel c, ORed in, so Group(0, {0, 2}) adds
        // 0b101 and a second call adds members instead of replacing them.
        for (int c : channels) m.linkGroups[index] |= 1 << c;
        return *this;
    }
    // Going by the row names, pair 0 is CH1/CH2, pair 1 is CH3/CH4 and pair 2 is CH5/CH6.
    Fixture& Bridge(int pair) { m.bridgeMode[pair] = BRIDGE_BASIS_FIRST; return *this; }
    // Sets only band B. Raw 150 reads as 0 dB and 120 as +3.0 dB, so leaving the backup at its
    // default describes a band that was never bypassed.
    Fixture& Gain(int c, int raw, int backup = DEFAULT_BAND_GAIN)
    {
        m.eqGain[c][B] = raw;
        m.eqGainBackup[c][B] = backup;
        return *this;
    }
};

// Checks only that some command has this kind and id, ignoring order and the other fields; order
// is checked elsewhere by comparing whole expected vectors.
bool Has(const EqView& view, EqViewCommand::Kind kind, int id)
{
    return std::any_of(view.begin(), view.end(), [&](const EqViewCommand& c) { return c.kind == kind && c.id == id; });
}

}  // namespace

TEST_CASE("a band lamp bypasses or restores the channels that share the equaliser")
{
    // Each row owns its fixture; each expect entry is a channel, its band B gain and its band B
    // backup as they must read after one toggle.
    struct Row {
        const char* name;
        Fixture f;
        // channel -> (gain, backup) expected afterwards
        std::vector<std::array<int, 3>> expect;
    };
    // Row 1 traced: CH1 at 120 is not flat, so the toggle copies 120 into the backup and sets the
    // gain to 150. Row 2 starts from that state, and the toggle puts 120 back. In the group row
    // CH3 is flat at 150, so its old backup 110 is overwritten with 150.
    Row rows[] = {
        {"unlinked CH1 at +3.0 dB: bypassed, 120 kept", Fixture().Current(0).Gain(0, 120), {{0, 150, 120}}},
        {"bypassed CH1: restored", Fixture().Current(0).Gain(0, 150, 120), {{0, 120, 120}}},
        {"never bypassed: stays at 0 dB", Fixture().Current(0), {{0, 150, 150}}},
        {"group {CH1, CH3}, CH1 decides: both bypassed, CH3 keeps 150",
         Fixture().Group(0, {0, 2}).Current(0).Gain(0, 130).Gain(2, 150, 110), {{0, 150, 130}, {2, 150, 150}}},
        {"CH5/CH6 bridged, CH5 current flat, CH6 decides: both bypassed",
         Fixture().Bridge(2).Current(4).Gain(4, 150, 140).Gain(5, 130), {{4, 150, 150}, {5, 150, 130}}},
        {"CH1/CH2 bridged, CH1 flat decides: both restored",
         Fixture().Bridge(0).Current(0).Gain(0, 150, 110).Gain(1, 130, 170), {{0, 110, 110}, {1, 170, 170}}},
        {"CH3/CH4 bridged, CH4 current: CH3 decides (not flat)",
         Fixture().Bridge(1).Current(3).Gain(2, 120).Gain(3, 150, 160), {{2, 150, 120}, {3, 150, 150}}},
        {"group {CH1, CH3} wins over the bridge CH1/CH2: CH2 untouched",
         Fixture().Group(0, {0, 2}).Bridge(0).Current(0).Gain(0, 120).Gain(1, 125, 135), {{1, 125, 135}}},
    };
    for (Row& row : rows) {
        CAPTURE(row.name);
        // One toggle per row; each row has a fresh fixture, so rows cannot affect each other.
        ToggleBandBypass(row.f.m, B);
        for (const auto& [c, gain, backup] : row.expect) {
            CAPTURE(c);
            CHECK(row.f.m.eqGain[c][B] == gain);
            CHECK(row.f.m.eqGainBackup[c][B] == backup);
        }
        // Only band B may move: every other band of CH1 must still hold the flat default.
        for (int b = 0; b < BAND_COUNT; ++b)
            if (b != B) CHECK(row.f.m.eqGain[0][b] == DEFAULT_BAND_GAIN);
    }
}

TEST_CASE("a lamp click shows the band, selects it on the graph and redraws the bypass button")
{
    Fixture f;
    f.Current(0).Gain(0, 120);
    // The click toggles band B before reporting, so CH1's 120 (+3.0 dB) is bypassed to 150 and the
    // box shows 0.0; the second click restores it and reports 3.0.
    const EqView view = ClickBandButton(f.m, B);
    const EqView expected = {
        {EqViewCommand::SET_TEXT, res::BAND_GAIN_EDIT_IDS[B], 0, "0.0"},
        {EqViewCommand::SET_SLIDER_POS, res::BAND_SLIDER_IDS[B], 150, {}},
        {EqViewCommand::SELECT_GRAPH_BAND, 0, B, {}},
        {EqViewCommand::INVALIDATE, IDC_BYPASS_EQ, 0, {}},
    };
    // Comparing whole vectors also fixes the order: gain text, slider position, graph selection,
    // then the bypass button redraw.
    CHECK(view == expected);
    CHECK(ClickBandButton(f.m, B).front().text == "3.0");
    // the slider of band 10 carries the out-of-order id
    CHECK(ClickBandButton(f.m, 10)[1].id == 1213);
}

TEST_CASE("bypass-all flattens every channel and the restore brings the saved gains back")
{
    Fixture f;
    // CH9 band 30 at raw 100 is the only band off 150, which makes the model count as not flat.
    f.m.eqGain[8][30] = 100;
    CHECK(AnyBandNotFlat(f.m));
    // Something is not flat, so this click takes the bypass branch. Every gain becomes 150, the
    // old gains go into the backups, and the view asks for a controls refresh and a bypass-button
    // redraw.
    const EqView view = ClickBypassEq(f.m);
    CHECK(Has(view, EqViewCommand::REFRESH_EQ_CONTROLS, 0));
    CHECK(Has(view, EqViewCommand::INVALIDATE, IDC_BYPASS_EQ));
    CHECK_FALSE(AnyBandNotFlat(f.m));
    CHECK(f.m.eqGainBackup[8][30] == 100);

    ClickBypassEq(f.m);  // all flat: the restore
    CHECK(f.m.eqGain[8][30] == 100);
    int notFlat = 0;
    // Counts gains off 150 over all channels and bands. Exactly one means the restore brought back
    // the 100, and every other band came back flat from its 150 backup.
    for (auto& ch : f.m.eqGain) notFlat += static_cast<int>(std::count_if(std::begin(ch), std::end(ch), [](int g) { return g != 150; }));
    CHECK(notFlat == 1);

    // Here CH1 band B is already bypassed alone (150 with backup 120), and CH4 band 0 at 140 makes
    // the model not flat. The global bypass therefore saves 150 over the 120, and the restore can
    // only give back 150.
    SUBCASE("a band bypassed alone loses its backup to the global bypass")
    {
        Fixture g;
        g.Gain(0, 150, 120);
        g.m.eqGain[3][0] = 140;
        ClickBypassEq(g.m);
        CHECK(g.m.eqGainBackup[0][B] == 150);
        ClickBypassEq(g.m);
        CHECK(g.m.eqGain[0][B] == 150);
        CHECK(g.m.eqGain[3][0] == 140);
    }
    SUBCASE("all flat after a reset: the restore changes nothing")
    {
        Fixture g;
        // A copy of the reset model. All gains are flat, so the click takes the restore branch,
        // and the gains must still match the copy element for element.
        const Model before = g.m;
        ClickBypassEq(g.m);
        CHECK(std::equal(&before.eqGain[0][0], &before.eqGain[0][0] + CHANNEL_COUNT * BAND_COUNT, &g.m.eqGain[0][0]));
    }
}

TEST_CASE("equaliser resets and their changed flag")
{
    SUBCASE("defaults: nothing changed, backups still 150")
    {
        // Only a backup differs from the defaults. The reset still sets it back to 150 but reports
        // no change, and the follow-up view then holds nothing but the bypass-button redraw.
        Fixture f;
        f.m.eqGainBackup[0][3] = 120;
        CHECK_FALSE(ResetChannelEq(f.m));
        CHECK(f.m.eqGainBackup[0][3] == 150);
        CHECK(ApplyEqReset(f.m, false) == EqView{{EqViewCommand::INVALIDATE, IDC_BYPASS_EQ, 0, {}}});
    }
    SUBCASE("Q 4.35 at position 88 goes to 4.32 and keeps its position")
    {
        Fixture f;
        // Q 4.35 with step position 88 differs from the default Q, so the reset reports a change.
        f.m.eqQ[0][B] = 4.35;
        f.m.eqQIndex[0][B] = 88;
        CHECK(ResetChannelEq(f.m));
        CHECK(f.m.eqQ[0][B] == DEFAULT_BAND_Q);
        CHECK(f.m.eqQIndex[0][B] == 88);  // so the next Up step gives 4.54
        CHECK(Q_TABLE[89] == doctest::Approx(4.54));
    }
    SUBCASE("all channels, only CH3 changed, CH1 current")
    {
        Fixture f;
        f.m.eqGain[2][7] = 90;
        f.m.eqFreq[2][0] = 22;
        f.m.eqGainBackup[2][7] = 100;
        // True resets every channel. The change lies on CH3 while CH1 is shown, and the expected
        // view holds no controls refresh, only the bypass-button redraw. CH3's gain, frequency and
        // backup return to 150, 20 and 150.
        const EqView view = ApplyEqReset(f.m, true);
        CHECK_FALSE(Has(view, EqViewCommand::REFRESH_EQ_CONTROLS, 0));
        CHECK(Has(view, EqViewCommand::INVALIDATE, IDC_BYPASS_EQ));
        CHECK(f.m.eqGain[2][7] == 150);
        CHECK(f.m.eqFreq[2][0] == 20);
        CHECK(f.m.eqGainBackup[2][7] == 150);
    }
    SUBCASE("a linked or bridged current channel resets alone")
    {
        // The same checks run once with a link group {CH1, CH2} and once with CH1/CH2 bridged.
        // With CH2 current, the reset must set CH2 back to defaults, leave CH1's gain 120 and
        // frequency 33 untouched, and ask for a controls refresh.
        for (bool linked : {true, false}) {
            Fixture f;
            if (linked) f.Group(0, {0, 1});
            else f.Bridge(0);
            f.Current(1).Gain(0, 120).Gain(1, 120);
            f.m.eqFreq[0][2] = 33;
            f.m.eqQ[1][2] = 1.0;
            CHECK(Has(ApplyEqReset(f.m, false), EqViewCommand::REFRESH_EQ_CONTROLS, 0));
            CHECK(f.m.eqGain[1][B] == 150);
            CHECK(f.m.eqQ[1][2] == DEFAULT_BAND_Q);
            CHECK(f.m.eqGain[0][B] == 120);
            CHECK(f.m.eqFreq[0][2] == 33);
        }
    }
}

namespace {

// Graph stub that logs crossover and selection calls as strings in call order and keeps what the
// crossover calls pass in; every other override does nothing or returns zero or empty.
struct RecordingGraph : GraphView {
    std::vector<std::string> calls;
    // Per-channel copies taken from the last SetAllCrossovers call.
    int hpfType[CHANNEL_COUNT] = {};
    int lpfSlope[CHANNEL_COUNT] = {};
    // High-pass type passed to the last SetCrossover, or -1 if none has come yet.
    int currentHpfType = -1;
    void SetBandQs(const double (&)[BAND_COUNT]) override {}
    void SetAllBandQs(const double (&)[CHANNEL_COUNT][BAND_COUNT]) override {}
    void SetBandFrequencies(const int (&)[BAND_COUNT]) override {}
    void SetAllBandFrequencies(const int (&)[CHANNEL_COUNT][BAND_COUNT]) override {}
    void SetBandGains(const int (&)[BAND_COUNT]) override {}
    void SetAllBandGains(const int (&)[CHANNEL_COUNT][BAND_COUNT]) override {}
    void SelectFilterHandle(int handle, bool) override { calls.push_back("select " + std::to_string(handle)); }
    // Of the six per-channel arrays, only the fifth (high-pass types) and the fourth (low-pass
    // slopes) are copied; the call is logged as all.
    void SetAllCrossovers(const int (&)[CHANNEL_COUNT], const int (&)[CHANNEL_COUNT], const int (&)[CHANNEL_COUNT],
                          const int (&lpfS)[CHANNEL_COUNT], const int (&hpfT)[CHANNEL_COUNT],
                          const int (&)[CHANNEL_COUNT]) override
    {
        std::copy(std::begin(hpfT), std::end(hpfT), hpfType);
        std::copy(std::begin(lpfS), std::end(lpfS), lpfSlope);
        calls.push_back("all");
    }
    void SetCrossover(int, int, int, int, int hpfT, int, bool repaint) override
    {
        currentHpfType = hpfT;
        // The repaint flag is folded into the log string, so the expected sequence can demand a
        // redraw on this call.
        calls.push_back(repaint ? "crossover, redraw" : "crossover");
    }
    void UpdateBandPoints(int, bool) override {}
    int GetLowPassFrequency() const override { return 0; }
    int GetHighPassFrequency() const override { return 0; }
    std::vector<int> GetBandFrequencies() const override { return {}; }
    std::vector<double> GetBandQs() const override { return {}; }
    std::vector<double> GetBandGains() const override { return {}; }
    void Invalidate() override {}
};

}  // namespace

TEST_CASE("crossover type and slope reach the channels that share them and the graph")
{
    SUBCASE("Bessel on the high-pass, group {CH1, CH2}, CH1 current")
    {
        Fixture f;
        // Link group 3 holds CH1 and CH2 with CH1 current, so the Bessel type, stored as 1, must
        // land on both and not on CH3, which keeps 0.
        f.Group(3, {0, 1}).Current(0);
        RecordingGraph graph;
        // REQUIRE ends the subcase if the store is refused, since every later check depends on the
        // stored value.
        REQUIRE(StoreCrossoverSetting(f.m, HIGH_PASS_TYPE, FILTER_BESSEL));
        ShowCrossoverChange(f.m, graph, HIGH_PASS_TYPE);
        CHECK(f.m.hpfType[0] == 1);
        CHECK(f.m.hpfType[1] == 1);
        CHECK(f.m.hpfType[2] == 0);
        CHECK(graph.hpfType[1] == 1);
        CHECK(graph.currentHpfType == 1);
        // The graph gets the bulk update first, then a filter-handle selection, then the current
        // channel's crossover with a redraw.
        CHECK(graph.calls == std::vector<std::string>{"all", "select 0", "crossover, redraw"});
    }
    SUBCASE("slope off on the low-pass, CH1/CH2 bridged, CH2 current")
    {
        Fixture f;
        // A bridged pair must share the low-pass slope the way the link group above shares the
        // high-pass type.
        f.Bridge(0).Current(1);
        RecordingGraph graph;
        REQUIRE(StoreCrossoverSetting(f.m, LOW_PASS_SLOPE, SLOPE_OFF));
        ShowCrossoverChange(f.m, graph, LOW_PASS_SLOPE);
        CHECK(f.m.lpfSlope[0] == SLOPE_OFF);
        CHECK(f.m.lpfSlope[1] == SLOPE_OFF);
        CHECK(graph.lpfSlope[0] == SLOPE_OFF);
        CHECK(graph.calls[1] == "select 1");
    }
    SUBCASE("nothing selected, or no item of the box: nothing stored")
    {
        Fixture f;
        const Model before = f.m;
        // -1 stands for no selection, and 3 and 9 lie past the box's items. Each is refused, and
        // the arrays still compare equal to the copy.
        CHECK_FALSE(StoreCrossoverSetting(f.m, HIGH_PASS_SLOPE, -1));
        CHECK_FALSE(StoreCrossoverSetting(f.m, LOW_PASS_TYPE, 3));
        CHECK_FALSE(StoreCrossoverSetting(f.m, LOW_PASS_SLOPE, 9));
        CHECK(std::equal(std::begin(before.hpfSlope), std::end(before.hpfSlope), f.m.hpfSlope));
        CHECK(std::equal(std::begin(before.lpfType), std::end(before.lpfType), f.m.lpfType));
    }
    CHECK(CrossoverComboId(HIGH_PASS_SLOPE) == 1056);
    CHECK(CrossoverComboId(LOW_PASS_TYPE) == 1055);
}

TEST_CASE("vertical sliders: which one moved")
{
    // Expected lookup for one control id: the slider kind, its channel or band index and, for band
    // sliders only, the gain box id. Unknown ids give NONE, -1 and 0.
    struct Row {
        int id;
        SliderKind kind;
        int index;
        int gainBox;
    };
    // The ids are not in index order: 1191 is CH16 though CH1 is 1192, 1049 is CH7, and band 10
    // (1213) lies above band 11 (1211). Band gain boxes do run 1098 plus the band, so band 20
    // gives 1118. The gain box id 1098 itself is not a slider.
    const Row rows[] = {
        {1192, SliderKind::CHANNEL_LEVEL, 0, 0},  {1191, SliderKind::CHANNEL_LEVEL, 15, 0},
        {1049, SliderKind::CHANNEL_LEVEL, 6, 0},  {1200, SliderKind::MASTER, 0, 0},
        {1201, SliderKind::BAND, 0, 1098},        {1213, SliderKind::BAND, 10, 1108},
        {1211, SliderKind::BAND, 11, 1109},       {1223, SliderKind::BAND, 20, 1118},
        {1229, SliderKind::BAND, 26, 1124},       {1231, SliderKind::BAND, 30, 1128},
        {1232, SliderKind::NONE, -1, 0},          {0, SliderKind::NONE, -1, 0},
        {1098, SliderKind::NONE, -1, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.id);
        const SliderTarget t = FindVerticalSlider(row.id);
        CHECK(t.kind == row.kind);
        CHECK(t.index == row.index);
        CHECK(t.gainBoxId == row.gainBox);
    }
}

TEST_CASE("a band slider at its top stores +15 dB on the linked channels and focuses the gain box")
{
    // Link group 0 holds CH1 and CH6, with CH6 current; position 0 is the top of the band slider.
    Fixture f;
    f.Group(0, {0, 5}).Current(5);
    // Position 0 is stored as raw 0 on CH6 and CH1, and the gain box shows it as 15.0; CH2,
    // outside the group, stays at 150.
    const EqView view = ApplyBandSlider(f.m, 10, 0);
    CHECK(f.m.eqGain[5][10] == 0);
    CHECK(f.m.eqGain[0][10] == 0);
    CHECK(f.m.eqGain[1][10] == 150);
    // The view writes the new gain into band 10's box 1108, selects its text and gives it focus,
    // in that order.
    const EqView expected = {
        {EqViewCommand::SET_TEXT, 1108, 0, "15.0"},
        {EqViewCommand::SELECT_ALL_TEXT, 1108, 0, {}},
        {EqViewCommand::SET_FOCUS, 1108, 0, {}},
    };
    CHECK(view == expected);
    ApplyBandSlider(f.m, 10, 0);  // the final notification repeats the same value
    CHECK(f.m.eqGain[0][10] == 0);
}

TEST_CASE("edit mode: frequency and Q boxes follow the mode, gain boxes never change")
{
    // Starting in mode 1, one click switches to mode 0 and returns commands that enable or disable
    // boxes.
    int mode = 1;
    EqView view = ClickEqMode(mode);
    CHECK(mode == 0);
    int disabled = 0;
    // Every ENABLE command must target a band frequency or Q box, never a gain box; those with
    // value 0 are counted as disabled.
    for (const EqViewCommand& c : view) {
        if (c.kind != EqViewCommand::ENABLE) continue;
        const bool freqOrQ = std::find(res::BAND_FREQ_EDIT_IDS.begin(), res::BAND_FREQ_EDIT_IDS.end(), c.id) != res::BAND_FREQ_EDIT_IDS.end()
                             || std::find(res::BAND_Q_EDIT_IDS.begin(), res::BAND_Q_EDIT_IDS.end(), c.id) != res::BAND_Q_EDIT_IDS.end();
        CHECK(freqOrQ);
        disabled += c.value == 0;
    }
    CHECK(disabled == 62);
    CHECK(Has(view, EqViewCommand::SET_GRAPH_PARAMETRIC_MODE, 0));
    CHECK(view.back() == EqViewCommand{EqViewCommand::INVALIDATE, IDC_EQ_MODE, 0, {}});
    view = ClickEqMode(mode);
    CHECK(mode == 1);
    // Back in mode 1, every command except the final button redraw carries value 1, so the boxes
    // come back enabled.
    CHECK(std::all_of(view.begin(), view.end() - 1, [](const EqViewCommand& c) { return c.value == 1; }));
}

}  // namespace kestra
