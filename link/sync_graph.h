// Timer 7 (120 ms): keeps the response graph and the model of the current
// channel in step. The model wins: a model value that differs from what was
// last handed to the graph is pushed (one category per tick: Q, frequency,
// gain, then the filters); otherwise whatever the graph holds that differs
// from the model was dragged by the user and is written into the model, to
// every channel that shares the current channel's settings.
#pragma once

#include <vector>

#include "model/model.h"

namespace kestra {

// The response graph's operations that the exchange uses (CSpectrum).
struct GraphView {
    virtual ~GraphView() = default;
    virtual void SetBandQs(const double (&q)[BAND_COUNT]) = 0;
    virtual void SetAllBandQs(const double (&q)[CHANNEL_COUNT][BAND_COUNT]) = 0;
    virtual void SetBandFrequencies(const int (&hz)[BAND_COUNT]) = 0;
    virtual void SetAllBandFrequencies(const int (&hz)[CHANNEL_COUNT][BAND_COUNT]) = 0;
    virtual void SetBandGains(const int (&raw)[BAND_COUNT]) = 0;
    virtual void SetAllBandGains(const int (&raw)[CHANNEL_COUNT][BAND_COUNT]) = 0;
    virtual void SelectFilterHandle(int handle, bool repaint) = 0;  // 0 high-pass, 1 low-pass
    virtual void SetAllCrossovers(const int (&hpfFreq)[CHANNEL_COUNT], const int (&lpfFreq)[CHANNEL_COUNT],
                                  const int (&hpfSlope)[CHANNEL_COUNT], const int (&lpfSlope)[CHANNEL_COUNT],
                                  const int (&hpfType)[CHANNEL_COUNT], const int (&lpfType)[CHANNEL_COUNT]) = 0;
    virtual void SetCrossover(int hpfFreq, int lpfFreq, int hpfSlope, int lpfSlope, int hpfType, int lpfType,
                              bool repaint) = 0;
    virtual void UpdateBandPoints(int band, bool repaint) = 0;  // band 31: all bands
    virtual int GetLowPassFrequency() const = 0;
    virtual int GetHighPassFrequency() const = 0;
    // The current channel's 31 values as the graph holds them; gains in dB.
    virtual std::vector<int> GetBandFrequencies() const = 0;
    virtual std::vector<double> GetBandQs() const = 0;
    virtual std::vector<double> GetBandGains() const = 0;
    virtual void Invalidate() = 0;
};

// The main window's controls that follow a dragged value.
struct GraphSyncUi {
    virtual ~GraphSyncUi() = default;
    virtual void InvalidateBandButton(int band) {}
    virtual void InvalidateGainResetButton() {}
    virtual void SetHighPassText(int hz) {}  // box 1051
    virtual void SetLowPassText(int hz) {}   // box 1052
    // Focus the band's box and show the model value of the current channel.
    virtual void ShowBandFrequency(int band, int hz) {}
    virtual void ShowBandQ(int band, double q) {}  // "%.2lf"
    // Gain box (FormatBandGain), slider position (raw) and its repaint.
    virtual void ShowBandGain(int band, int raw) {}
};

// A dragged gain in dB as the raw model value: 150 - 10 dB truncated toward
// zero, kept within 0..300 (the graph's top row can report a little over
// +15 dB). Raw values handed to the graph come back unchanged.
int RawGainFromGraph(double db);

// The channels a value dragged on channel cur lands in: cur's link group,
// else its bridged pair, else cur alone.
std::vector<int> GraphTargetChannels(const Model& m, int cur);

struct GraphSyncResult {
    bool pushed = false;  // model to graph
    bool taken = false;   // graph to model
};

// One tick. The caller holds the model mutex.
GraphSyncResult GraphSyncTick(Model& m, GraphView& graph, GraphSyncUi& ui);

}  // namespace kestra
