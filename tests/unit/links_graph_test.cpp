// Timer 7: the exchange between the model and the response graph.
#include <doctest/doctest.h>

#include <algorithm>
#include <string>

#include "link/sync_graph.h"
#include "model/defaults.h"

namespace kestra {

namespace {

// A graph that holds the current channel's values the way the real one does
// (gains in dB) and records which operations ran.
struct FakeGraph : GraphView {
    // Holds the per-band state of the one channel on show. The bulk SetAll calls do nothing and
    // are not recorded, so calls lists only single-channel operations.
    int freq[BAND_COUNT] = {};
    double q[BAND_COUNT] = {};
    double gainDb[BAND_COUNT] = {};
    int hpf = 0, lpf = 0;
    std::vector<std::string> calls;

    void SetBandQs(const double (&v)[BAND_COUNT]) override {
        std::copy(std::begin(v), std::end(v), q);
        calls.push_back("q");
    }
    void SetAllBandQs(const double (&)[CHANNEL_COUNT][BAND_COUNT]) override {}
    void SetBandFrequencies(const int (&v)[BAND_COUNT]) override {
        std::copy(std::begin(v), std::end(v), freq);
        calls.push_back("freq");
    }
    void SetAllBandFrequencies(const int (&)[CHANNEL_COUNT][BAND_COUNT]) override {}
    void SetBandGains(const int (&raw)[BAND_COUNT]) override {
        // Raw 0 is +15 dB and raw 300 is −15 dB, from 15 − raw/10; raw 120 shows as 3.0 dB.
        for (int b = 0; b < BAND_COUNT; ++b) gainDb[b] = 15.0 - raw[b] / 10.0;
        calls.push_back("gain");
    }
    void SetAllBandGains(const int (&)[CHANNEL_COUNT][BAND_COUNT]) override {}
    // Handle 0 is recorded as the high-pass filter, and any other handle as the low-pass.
    void SelectFilterHandle(int handle, bool) override { calls.push_back(handle == 0 ? "select hpf" : "select lpf"); }
    void SetAllCrossovers(const int (&)[CHANNEL_COUNT], const int (&)[CHANNEL_COUNT], const int (&)[CHANNEL_COUNT],
                          const int (&)[CHANNEL_COUNT], const int (&)[CHANNEL_COUNT],
                          const int (&)[CHANNEL_COUNT]) override {}
    void SetCrossover(int h, int l, int, int, int, int, bool) override {
        hpf = h;
        lpf = l;
        calls.push_back("crossover");
    }
    void UpdateBandPoints(int, bool) override {}
    int GetLowPassFrequency() const override { return lpf; }
    int GetHighPassFrequency() const override { return hpf; }
    std::vector<int> GetBandFrequencies() const override { return {std::begin(freq), std::end(freq)}; }
    std::vector<double> GetBandQs() const override { return {std::begin(q), std::end(q)}; }
    std::vector<double> GetBandGains() const override { return {std::begin(gainDb), std::end(gainDb)}; }
    void Invalidate() override { calls.push_back("invalidate"); }
};

struct RecordingUi : GraphSyncUi {
    std::vector<std::string> shown;  // the box that took the focus, in order
    // Stays -1 until SetLowPassText is called.
    int lowPassText = -1;
    void SetLowPassText(int hz) override { lowPassText = hz; }
    void ShowBandFrequency(int b, int) override { shown.push_back("freq " + std::to_string(b)); }
    void ShowBandQ(int b, double) override { shown.push_back("q " + std::to_string(b)); }
    void ShowBandGain(int b, int) override { shown.push_back("gain " + std::to_string(b)); }
};

// Model at its defaults, graph showing exactly the model: nothing to do.
struct GraphFixture {
    Model m;
    FakeGraph graph;
    RecordingUi ui;
    // The graph* arrays are the model's record of what the graph shows. Copying the parameters
    // into them, with Show putting the same values in the fake graph, leaves the first Tick
    // nothing to push or take.
    GraphFixture() {
        ResetAllParameters(m);
        for (int c = 0; c < CHANNEL_COUNT; ++c) {
            std::copy(std::begin(m.eqQ[c]), std::end(m.eqQ[c]), m.graphEqQ[c]);
            std::copy(std::begin(m.eqFreq[c]), std::end(m.eqFreq[c]), m.graphEqFreq[c]);
            std::copy(std::begin(m.eqGain[c]), std::end(m.eqGain[c]), m.graphEqGain[c]);
            m.graphHpfFreq[c] = m.hpfFreq[c];
            m.graphLpfFreq[c] = m.lpfFreq[c];
        }
        Show(m.currentChannel);
    }
    void Show(int c) {
        std::copy(std::begin(m.eqQ[c]), std::end(m.eqQ[c]), graph.q);
        std::copy(std::begin(m.eqFreq[c]), std::end(m.eqFreq[c]), graph.freq);
        for (int b = 0; b < BAND_COUNT; ++b) graph.gainDb[b] = 15.0 - m.eqGain[c][b] / 10.0;
        graph.hpf = m.hpfFreq[c];
        graph.lpf = m.lpfFreq[c];
    }
    GraphSyncResult Tick() { return GraphSyncTick(m, graph, ui); }
};

}  // namespace

TEST_CASE("links graph: a model change reaches the graph one category per tick, nothing flows back meanwhile") {
    GraphFixture f;
    CHECK_FALSE(f.Tick().pushed);
    f.m.eqQ[0][4] = 2.5;
    f.m.eqGain[0][7] = 120;
    f.m.lpfFreq[0] = 5000;

    // Three categories differ, but this tick pushes only the Qs. The graph still holds the old
    // gain and low-pass values, and these are not copied back into the model.
    GraphSyncResult r = f.Tick();
    CHECK(r.pushed);
    CHECK_FALSE(r.taken);
    CHECK(f.graph.calls == std::vector<std::string>{"q"});
    CHECK(f.m.eqGain[0][7] == 120);  // the graph's older gain was not taken back
    CHECK(f.m.lpfFreq[0] == 5000);

    f.graph.calls.clear();
    // Gains come next: raw 120 reaches the graph as 15 − 12 = 3.0 dB.
    f.Tick();
    CHECK(f.graph.calls == std::vector<std::string>{"gain"});
    CHECK(f.graph.gainDb[7] == doctest::Approx(3.0));

    f.graph.calls.clear();
    f.Tick();  // the filters, then the graph side in the same tick: nothing to take
    CHECK(f.graph.calls == std::vector<std::string>{"select lpf", "crossover"});
    CHECK(f.graph.lpf == 5000);
    f.graph.calls.clear();
    r = f.Tick();
    CHECK_FALSE(r.pushed);
    CHECK_FALSE(r.taken);
}

TEST_CASE("links graph: dragged gains become raw gains within 0..300, and every raw gain survives the round trip") {
    struct Case { double db; int raw; };
    // Fractional tenths are dropped, not rounded: (15 − 2.37) × 10 = 126.3 gives 126, and (15 +
    // 2.37) × 10 = 173.7 gives 173. Beyond ±15 dB the result is held to 0 or 300.
    for (const Case c : {Case{2.37, 126}, Case{-2.37, 173}, Case{15.0, 0}, Case{15.4, 0}, Case{-15.0, 300},
                         Case{-16.0, 300}, Case{0.0, 150}}) {
        CAPTURE(c.db);
        CHECK(RawGainFromGraph(c.db) == c.raw);
    }
    // 15 − raw/10 is not exact in binary floating point, so each of the 301 raw values checks that
    // the conversion back still lands on raw.
    for (int raw = 0; raw <= 300; ++raw) {
        CAPTURE(raw);
        CHECK(RawGainFromGraph(15.0 - raw / 10.0) == raw);
    }
}

TEST_CASE("links graph: a dragged value lands in the current channel's link group, else its bridged pair") {
    struct Case { int current; int groupMask; int bridgedPair; std::vector<int> targets; };
    // Masks have one bit per channel with CH1 at bit 0, so 0x0005 is CH1 and CH3. Bridged pair 3
    // covers CH7 and CH8.
    const Case cases[] = {
        {0, 0x0005, -1, {0, 2}},         // CH1 and CH3 linked
        {0, 0x0005, 0, {0, 2}},          // the group wins over the bridge
        {7, 0, 3, {6, 7}},               // CH7/CH8 bridged, CH8 current
        {7, 0x0001, -1, {7}},            // a group without CH8: CH8 alone
    };
    for (const Case& c : cases) {
        CAPTURE(c.current);
        GraphFixture f;
        f.m.linkGroups[3] = c.groupMask;
        if (c.bridgedPair >= 0) f.m.bridgeMode[c.bridgedPair] = BRIDGE_BASIS_FIRST;
        f.m.currentChannel = c.current;
        f.Show(c.current);
        // The graph now shows a low-pass of 3150 that the model does not have, as after a drag.
        f.graph.lpf = 3150;
        CHECK(f.Tick().taken);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            CAPTURE(ch);
            const bool target = std::count(c.targets.begin(), c.targets.end(), ch) > 0;
            // Each target takes 3150 in both the model and its record of the graph, so the next
            // Tick finds nothing to take; every other channel keeps its value.
            CHECK((f.m.lpfFreq[ch] == 3150) == target);
            CHECK((f.m.graphLpfFreq[ch] == 3150) == target);
        }
        CHECK(f.ui.lowPassText == 3150);
        CHECK_FALSE(f.Tick().taken);  // both sides agree now
    }
}

TEST_CASE("links graph: a dragged Q sets the Q index of that band in every channel; the last change keeps the focus") {
    GraphFixture f;
    f.m.eqQ[5][2] = 9.3;  // another channel already holds the same Q
    f.m.graphEqQ[5][2] = 9.3;
    f.graph.q[2] = 9.3;
    // Three drags arrive in one tick: Q 9.3 in band 2, +1.0 dB in band 9, and 9999 Hz in band 20.
    f.graph.gainDb[9] = 1.0;
    f.graph.freq[20] = 9999;
    CHECK(f.Tick().taken);
    int expected = 0;
    while (Q_TABLE[expected] < 9.3) ++expected;
    // The index is written for the current channel 0 and also for channel 5, whose Q already
    // equalled the new value.
    CHECK(f.m.eqQIndex[0][2] == expected);
    CHECK(f.m.eqQIndex[5][2] == expected);
    CHECK(f.m.eqQIndex[1][2] == DEFAULT_BAND_Q_INDEX);  // its Q did not change
    // 1.0 dB becomes raw (15 − 1) × 10 = 140.
    CHECK(f.m.eqGain[0][9] == 140);
    CHECK(f.m.eqFreq[0][20] == 9999);
    // Focus moves in the order Q, gain, frequency, so the frequency box, changed last, keeps it;
    // the graph is redrawn after the values are shown.
    CHECK(f.ui.shown == std::vector<std::string>{"q 2", "gain 9", "freq 20"});
    CHECK(f.graph.calls.back() == "invalidate");
}

}  // namespace kestra
