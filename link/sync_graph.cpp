/*
 * Keeps the response graph and the current channel of the model in step, using the graph* shadow
 * arrays to record what was last handed to the graph or taken from it. GraphSyncTick first runs
 * ModelToGraph, which pushes at most one changed category and ends the tick when that category was
 * bands. Otherwise GraphToModel reads the graph and writes any value that differs into every
 * target channel. It updates the model and the shadow together, so the next tick does not push the
 * value back. After any write, the arrays for all channels go back to the graph.
 */
#include "link/sync_graph.h"

#include <algorithm>
#include <cmath>

namespace kestra {

namespace {

constexpr int ALL_BANDS = 31;

// Pushes one category of the current channel's bands when any shadow differs.
template <typename T, typename OnChanged>
bool PushBands(const T (&model)[BAND_COUNT], T (&shadow)[BAND_COUNT], OnChanged onChanged) {
    bool any = false;
    for (int b = 0; b < BAND_COUNT; ++b) {
        // The shadow takes each value as soon as it differs, so each change is reported only once.
        if (shadow[b] != model[b]) {
            shadow[b] = model[b];
            onChanged(b);
            any = true;
        }
    }
    return any;
}

void PushFilters(Model& m, GraphView& graph, int cur) {
    // This test runs before the shadows are overwritten: a changed high-pass frequency selects
    // handle 0, and otherwise the change was in the low-pass, so handle 1 is selected.
    graph.SelectFilterHandle(m.hpfFreq[cur] != m.graphHpfFreq[cur] ? 0 : 1, false);
    m.graphHpfFreq[cur] = m.hpfFreq[cur];
    m.graphLpfFreq[cur] = m.lpfFreq[cur];
    graph.SetAllCrossovers(m.hpfFreq, m.lpfFreq, m.hpfSlope, m.lpfSlope, m.hpfType, m.lpfType);
    graph.SetCrossover(m.hpfFreq[cur], m.lpfFreq[cur], m.hpfSlope[cur], m.lpfSlope[cur], m.hpfType[cur],
                       m.lpfType[cur], true);
}

// Model to graph; true when bands were pushed (the tick then ends).
bool ModelToGraph(Model& m, GraphView& graph, GraphSyncUi& ui, int cur, bool& pushedFilters) {
    bool bands = false;
    // Only the first category that has a difference is pushed this tick; the shadows of the later
    // categories stay stale and are caught on the following ticks.
    if (PushBands(m.eqQ[cur], m.graphEqQ[cur], [](int) {})) {
        graph.SetBandQs(m.eqQ[cur]);
        graph.SetAllBandQs(m.eqQ);
        bands = true;
    } else if (PushBands(m.eqFreq[cur], m.graphEqFreq[cur], [](int) {})) {
        graph.SetBandFrequencies(m.eqFreq[cur]);
        graph.SetAllBandFrequencies(m.eqFreq);
        bands = true;
    } else if (PushBands(m.eqGain[cur], m.graphEqGain[cur], [&](int b) { ui.InvalidateBandButton(b); })) {
        graph.SetBandGains(m.eqGain[cur]);
        graph.SetAllBandGains(m.eqGain);
        ui.InvalidateGainResetButton();
        bands = true;
    } else if (m.hpfFreq[cur] != m.graphHpfFreq[cur] || m.lpfFreq[cur] != m.graphLpfFreq[cur]) {
        PushFilters(m, graph, cur);
        pushedFilters = true;
    }
    if (bands) graph.UpdateBandPoints(ALL_BANDS, true);
    return bands;
}

// Writes a dragged value into every target channel, model and shadow alike.
template <typename T>
void WriteTargets(const std::vector<int>& targets, T (&model)[CHANNEL_COUNT], T (&shadow)[CHANNEL_COUNT], T value) {
    for (int c : targets) {
        // Writing the shadow as well marks the value as already held by the graph, so ModelToGraph
        // will not push it back.
        model[c] = value;
        shadow[c] = model[c];
    }
}
template <typename T>
void WriteTargets(const std::vector<int>& targets, T (&model)[CHANNEL_COUNT][BAND_COUNT],
                  T (&shadow)[CHANNEL_COUNT][BAND_COUNT], int band, T value) {
    for (int c : targets) {
        model[c][band] = value;
        shadow[c][band] = model[c][band];
    }
}

// Returns the first index whose Q_TABLE entry is at least q; a q above every entry keeps the
// current index.
int QIndexAtLeast(double q, int current) {
    for (int i = 0; i < Q_TABLE_SIZE; ++i)
        if (Q_TABLE[i] >= q) return i;
    return current;
}

bool GraphToModel(Model& m, GraphView& graph, GraphSyncUi& ui, int cur) {
    bool wrote = false;
    // The low-pass is checked first; when both filters differ in the same tick, the high-pass
    // waits for the next tick.
    if (int lpf = graph.GetLowPassFrequency(); lpf != m.lpfFreq[cur]) {
        WriteTargets(GraphTargetChannels(m, cur), m.lpfFreq, m.graphLpfFreq, lpf);
        ui.SetLowPassText(m.lpfFreq[cur]);
        wrote = true;
    } else if (int hpf = graph.GetHighPassFrequency(); hpf != m.hpfFreq[cur]) {
        WriteTargets(GraphTargetChannels(m, cur), m.hpfFreq, m.graphHpfFreq, hpf);
        ui.SetHighPassText(m.hpfFreq[cur]);
        wrote = true;
    }

    const std::vector<int> freqs = graph.GetBandFrequencies();
    const std::vector<double> qs = graph.GetBandQs();
    const std::vector<double> gains = graph.GetBandGains();
    // The size checks stop a graph that returns fewer than BAND_COUNT values from being read past
    // its end; bands it lacks are skipped.
    for (int b = 0; b < BAND_COUNT; ++b) {
        if (b < static_cast<int>(freqs.size()) && freqs[b] != m.eqFreq[cur][b]) {
            WriteTargets(GraphTargetChannels(m, cur), m.eqFreq, m.graphEqFreq, b, freqs[b]);
            ui.ShowBandFrequency(b, m.eqFreq[cur][b]);
            wrote = true;
        }
        if (b < static_cast<int>(qs.size()) && qs[b] != m.eqQ[cur][b]) {
            WriteTargets(GraphTargetChannels(m, cur), m.eqQ, m.graphEqQ, b, qs[b]);
            ui.ShowBandQ(b, m.eqQ[cur][b]);
            // The Q index of every channel is recomputed from its Q, so the indexes of the target
            // channels follow the dragged value.
            for (int c = 0; c < CHANNEL_COUNT; ++c) m.eqQIndex[c][b] = QIndexAtLeast(m.eqQ[c][b], m.eqQIndex[c][b]);
            wrote = true;
        }
        if (b < static_cast<int>(gains.size())) {
            // Gains are compared as raw values, so a dB value that maps to the model's raw value
            // is no change: 3.0 dB gives trunc(150 - 30 + 1e-6) = 120.
            const int raw = RawGainFromGraph(gains[b]);
            if (raw != m.eqGain[cur][b]) {
                WriteTargets(GraphTargetChannels(m, cur), m.eqGain, m.graphEqGain, b, raw);
                ui.ShowBandGain(b, m.eqGain[cur][b]);
                ui.InvalidateBandButton(b);
                ui.InvalidateGainResetButton();
                wrote = true;
            }
        }
    }
    if (wrote) {
        graph.SetAllBandQs(m.eqQ);
        graph.SetAllBandFrequencies(m.eqFreq);
        graph.SetAllBandGains(m.eqGain);
        graph.SetAllCrossovers(m.hpfFreq, m.lpfFreq, m.hpfSlope, m.lpfSlope, m.hpfType, m.lpfType);
        graph.Invalidate();
    }
    return wrote;
}

}  // namespace

int RawGainFromGraph(double db) {
    // The small allowance keeps a gain that the graph computed a hair below
    // an exact tenth (it holds doubles) on its raw value instead of
    // truncating it one below.
    const double raw = std::trunc(150.0 - 10.0 * db + 1e-6);
    // Above +15 dB the raw value goes negative: 15.2 dB gives trunc(-1.999999) = -1, which the
    // clamp holds at 0.
    return static_cast<int>(std::clamp(raw, 0.0, 300.0));
}

std::vector<int> GraphTargetChannels(const Model& m, int cur) {
    std::vector<int> out;
    for (int g = 0; g < CHANNEL_COUNT; ++g) {
        // The first link group that contains cur wins, and all of its member channels are
        // returned, cur included.
        if (m.linkGroups[g] & (1 << cur)) {
            for (int c = 0; c < CHANNEL_COUNT; ++c)
                if (m.linkGroups[g] & (1 << c)) out.push_back(c);
            return out;
        }
    }
    // Without a link group, channels pair as (0,1), (2,3) and so on: cur 5 uses pair 2 and gets
    // {4, 5} when that pair is in BRIDGE_BASIS_FIRST mode.
    const int pair = cur / 2;
    if (m.bridgeMode[pair] == BRIDGE_BASIS_FIRST) return {2 * pair, 2 * pair + 1};
    return {cur};
}

GraphSyncResult GraphSyncTick(Model& m, GraphView& graph, GraphSyncUi& ui) {
    GraphSyncResult r;
    // The clamp keeps an out-of-range currentChannel from indexing past the channel arrays.
    const int cur = std::clamp(m.currentChannel, 0, CHANNEL_COUNT - 1);
    bool pushedFilters = false;
    // A band push returns at once, so values that were just pushed are not read back from the
    // graph in the same tick.
    if (ModelToGraph(m, graph, ui, cur, pushedFilters)) {
        r.pushed = true;
        return r;
    }
    r.pushed = pushedFilters;
    r.taken = GraphToModel(m, graph, ui, cur);
    return r;
}

}  // namespace kestra
