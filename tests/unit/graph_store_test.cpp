// The response graph's values: what the setters take, what comes back, the
// selection rules and the overlay mask that lives in the model.
#include <doctest/doctest.h>

#include <algorithm>
#include <memory>

#include "graph/response_graph.h"
#include "link/sync_graph.h"
#include "model/blocks.h"
#include "model/defaults.h"

namespace kestra {

namespace {

// A GraphSyncUi with nothing overridden, which is enough for GraphSyncTick.
struct NoUi : GraphSyncUi {};

// A model reset to its start-up parameters.
std::unique_ptr<Model> DefaultModel() {
    auto m = std::make_unique<Model>();
    ResetAllParameters(*m);
    return m;
}

}  // namespace

// Raw gains are set BAND_COUNT at a time to cover 0..GRAPH_RAW_GAIN_MAX, and std::min repeats the
// maximum in the last, partial block. Each gain is read back in dB and converted with
// RawGainFromGraph. It must give the same raw value, so no step is lost to rounding.
TEST_CASE("every raw gain handed to the graph comes back as the same raw gain") {
    auto m = DefaultModel();
    Spectrum graph(*m);
    for (int first = 0; first <= GRAPH_RAW_GAIN_MAX; first += BAND_COUNT) {
        int raw[BAND_COUNT];
        for (int b = 0; b < BAND_COUNT; ++b) raw[b] = std::min(first + b, GRAPH_RAW_GAIN_MAX);
        graph.SetBandGains(raw);
        const std::vector<double> db = graph.GetBandGains();
        for (int b = 0; b < BAND_COUNT; ++b) {
            CAPTURE(raw[b]);
            CHECK(RawGainFromGraph(db[b]) == raw[b]);
        }
    }

    // The same through timer 7: a model holding every raw gain is pushed, and
    // the following tick finds nothing to take back.
    RefreshGraph(graph, *m, {0, 0, 1100, 150}, 1, false);
    for (int first = 0; first <= GRAPH_RAW_GAIN_MAX; first += BAND_COUNT) {
        for (int b = 0; b < BAND_COUNT; ++b) m->eqGain[0][b] = std::min(first + b, GRAPH_RAW_GAIN_MAX);
        NoUi ui;
        CHECK(GraphSyncTick(*m, graph, ui).pushed);
        const GraphSyncResult second = GraphSyncTick(*m, graph, ui);
        CHECK_FALSE(second.pushed);
        CHECK_FALSE(second.taken);
        for (int b = 0; b < BAND_COUNT; ++b) CHECK(m->eqGain[0][b] == std::min(first + b, GRAPH_RAW_GAIN_MAX));
    }
}

// Bad input is skipped band by band. Frequencies must lie in 20..20000 Hz and raw gains in 0..300,
// where raw 0 is +15.0 dB and raw 300 is -15.0 dB. A refused band keeps its earlier value.
TEST_CASE("values the graph cannot take leave the band as it was") {
    auto m = DefaultModel();
    Spectrum graph(*m);
    graph.SetBandFrequencies(m->eqFreq[0]);
    graph.SetBandGains(m->eqGain[0]);
    graph.SetAllBandGains(m->eqGain);

    int hz[BAND_COUNT];
    int raw[BAND_COUNT];
    std::copy(std::begin(m->eqFreq[0]), std::end(m->eqFreq[0]), hz);
    std::fill(std::begin(raw), std::end(raw), 150);
    hz[0] = 19, hz[1] = 20, hz[2] = 20000, hz[3] = 20001, hz[4] = -1000;
    raw[0] = 301, raw[1] = -1, raw[2] = 0, raw[3] = 300;
    graph.SetBandFrequencies(hz);
    graph.SetBandGains(raw);

    const int* f = graph.BandFrequencies();
    CHECK(f[0] == 20);  // kept from before (band 1 is 20 Hz)
    CHECK(f[1] == 20);
    CHECK(f[2] == 20000);
    CHECK(f[3] == 40);  // kept
    CHECK(f[4] == 50);  // kept
    const double* g = graph.BandGains();
    // Raw 301 and raw -1 are refused, so bands 0 and 1 keep the 0.0 dB they had from the model.
    CHECK(g[0] == 0.0);
    CHECK(g[1] == 0.0);
    CHECK(g[2] == 15.0);
    CHECK(g[3] == -15.0);

    int all[CHANNEL_COUNT][BAND_COUNT];
    std::fill(&all[0][0], &all[0][0] + CHANNEL_COUNT * BAND_COUNT, 100);
    all[15][30] = 301;
    // The same rule holds for every channel: raw 301 keeps the earlier 0.0 dB, and raw 100 gives
    // 5.0.
    graph.SetAllBandGains(all);
    CHECK(graph.State().m_allGainDb[15][30] == 0.0);
    CHECK(graph.State().m_allGainDb[15][29] == 5.0);

    // A Q is stored as handed in, whatever it is.
    double q[BAND_COUNT];
    std::fill(std::begin(q), std::end(q), 0.0);
    q[1] = 1e9;
    graph.SetBandQs(q);
    CHECK(graph.BandQs()[0] == 0.0);
    CHECK(graph.BandQs()[1] == 1e9);
}

// Codes 0..7 give (code + 1) × 6 dB, so 0 gives 6, 3 gives 24 and 7 gives 48. Codes 8, 9 and -1
// set the high-pass off bit with slope 0. The low-pass code 3 leaves its own bit clear.
TEST_CASE("crossover slope codes switch a filter's curve on and off") {
    struct Case { int code; int slopeDb; bool off; };
    const Case cases[] = {{0, 6, false}, {3, 24, false}, {7, 48, false}, {8, 0, true}, {9, 0, true}, {-1, 0, true}};
    auto m = DefaultModel();
    Spectrum graph(*m);
    for (const Case& c : cases) {
        CAPTURE(c.code);
        graph.SetCrossover(30, 25000, c.code, 3, FILTER_BESSEL, FILTER_LINKWITZ_RILEY, false);
        CHECK(graph.State().m_hpSlopeDb == c.slopeDb);
        CHECK(((graph.State().m_filterOff & FILTER_OFF_HIGH_PASS) != 0) == c.off);
        CHECK((graph.State().m_filterOff & FILTER_OFF_LOW_PASS) == 0);
        // Frequencies are stored as handed in, outside the range too.
        CHECK(graph.GetLowPassFrequency() == 25000);
    }
    int hp[CHANNEL_COUNT], lp[CHANNEL_COUNT], hs[CHANNEL_COUNT], ls[CHANNEL_COUNT], t[CHANNEL_COUNT] = {};
    for (int c = 0; c < CHANNEL_COUNT; ++c) hp[c] = 20 + c, lp[c] = 20000 - c, hs[c] = c % 9, ls[c] = 8 - c % 9;
    // Channel 0 has codes 0 and 8, so only its low-pass is off; channel 8 is the reverse. Channel
    // 7 has codes 7 and 1, which give 48 and 12 dB.
    graph.SetAllCrossovers(hp, lp, hs, ls, t, t);
    CHECK(graph.State().m_allFilterOff[0] == FILTER_OFF_LOW_PASS);
    CHECK(graph.State().m_allFilterOff[8] == FILTER_OFF_HIGH_PASS);
    CHECK(graph.State().m_allHpSlopeDb[7] == 48);
    CHECK(graph.State().m_allLpSlopeDb[7] == 12);
}

// SelectBand(30) sets both the selection and the hover. Indexes 31 and above return false without
// changing either or redrawing.
TEST_CASE("band and filter selection exclude each other; band 31 is refused") {
    auto m = DefaultModel();
    Spectrum graph(*m);
    CHECK(graph.SelectBand(30));
    CHECK(graph.State().m_selBand == 30);
    CHECK(graph.State().m_hoverBand == 30);
    const int redraws = graph.RedrawCount();
    CHECK_FALSE(graph.SelectBand(31));
    CHECK_FALSE(graph.SelectBand(1000));
    CHECK(graph.State().m_selBand == 30);
    CHECK(graph.RedrawCount() == redraws);

    struct Case { int which; int selected; };
    // Handle 7 ends up as 1 and -3 as no selection. Each filter selection clears the band
    // selection and the band hover.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{7, 1}, Case{-3, SELECT_NONE}}) {
        CAPTURE(c.which);
        graph.SelectBand(4);
        graph.SelectFilterHandle(c.which, false);
        CHECK(graph.State().m_selFilter == c.selected);
        CHECK(graph.State().m_hoverMarker == c.selected);
        CHECK(graph.State().m_selBand == SELECT_NONE);
        CHECK(graph.State().m_hoverBand == SELECT_NONE);
    }
    // The other way round, selecting a band clears the filter selection and the marker hover.
    graph.SelectFilterHandle(0, false);
    CHECK(graph.SelectBand(2));
    CHECK(graph.State().m_selFilter == SELECT_NONE);
    CHECK(graph.State().m_hoverMarker == SELECT_NONE);

    // A channel outside 0..15 is not taken; the mode always repaints.
    graph.SetCurrentChannel(15, false);
    graph.SetCurrentChannel(16, true);
    graph.SetCurrentChannel(-1, true);
    CHECK(graph.State().m_currentChannel == 15);
    const int before = graph.RedrawCount();
    // SetParametricMode costs exactly one redraw.
    graph.SetParametricMode(1);
    CHECK(graph.State().m_peqMode == 1);
    CHECK(graph.RedrawCount() == before + 1);
}

TEST_CASE("the overlay mask is the model's and travels in EqUser2") {
    auto m = DefaultModel();
    m->deviceType = DEVICE_16CH;
    std::recursive_mutex mutex;
    Spectrum graph(*m, &mutex);

    // Toggling flips the bit of the channel index and returns the new mask; indexes 16 and -1
    // change nothing.
    CHECK(graph.ToggleOverlayChannel(15) == 0x8000);
    CHECK(graph.ToggleOverlayChannel(2) == 0x8004);
    CHECK(m->overlayMask == 0x8004);
    CHECK(graph.ToggleOverlayChannel(16) == 0x8004);
    CHECK(graph.ToggleOverlayChannel(-1) == 0x8004);
    // PackEqUser2 writes the mask high byte first, so 0x8004 is stored as 0x80 then 0x04.
    PackEqUser2(*m);
    CHECK(m->eqUser2[EQ_USER2_OVERLAY] == 0x80);
    CHECK(m->eqUser2[EQ_USER2_OVERLAY + 1] == 0x04);

    graph.SetOverlayMask(0x3A5A5);  // only the low 16 bits count
    CHECK(m->overlayMask == 0xA5A5);

    // A received block sets the mask the graph draws.
    m->eqUser2[EQ_USER2_OVERLAY] = 0x01;
    m->eqUser2[EQ_USER2_OVERLAY + 1] = 0x02;
    // DecodeEqUser2 rebuilds the model's mask from the two bytes, high first. The graph reports
    // the new mask with no setter called, since the mask lives in the model.
    DecodeEqUser2(*m);
    CHECK(graph.GetOverlayMask() == 0x0102);
    CHECK(graph.ToggleOverlayChannel(15) == 0x8102);
}

TEST_CASE("a refresh hands over the current channel, clears the selection and always repaints") {
    auto m = DefaultModel();
    m->currentChannel = 5;
    m->eqGain[5][17] = 120;
    m->eqFreq[5][17] = 1100;
    m->lpfFreq[5] = 8000;
    m->lpfSlope[5] = SLOPE_OFF;
    m->hpfSlope[5] = 3;
    m->overlayMask = 0x0021;
    Spectrum graph(*m);
    graph.SelectBand(17);
    const int before = graph.RedrawCount();
    // Mode 0 and a 994 by 151 client rectangle, both checked below.
    RefreshGraph(graph, *m, {0, 0, 994, 151}, 0, false);
    const GraphState& s = graph.State();
    CHECK(graph.RedrawCount() > before);
    CHECK(s.m_currentChannel == 5);
    CHECK(s.m_selBand == SELECT_NONE);
    CHECK(s.m_hoverBand == SELECT_NONE);
    CHECK(s.m_selFilter == SELECT_NONE);
    CHECK(s.m_peqMode == 0);
    // Raw 120 is 3.0 dB, because 150 is 0 dB and every 10 raw below it adds 1 dB.
    CHECK(s.m_gainDb[17] == 3.0);
    CHECK(s.m_freq[17] == 1100);
    CHECK(s.m_lpFreq == 8000);
    // The low-pass SLOPE_OFF sets only the low-pass bit; the high-pass with code 3 stays on.
    CHECK(s.m_filterOff == FILTER_OFF_LOW_PASS);
    CHECK(s.m_clientRect.right == 994);
    // The refresh leaves the model's overlay mask unchanged.
    CHECK(m->overlayMask == 0x0021);
}

}  // namespace kestra
