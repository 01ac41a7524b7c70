// The response graph's own copy of everything it draws: the current
// channel's bands and filters (which drags change and the main window's
// graph synchronisation reads back), every channel's values for the curves
// behind it, the selection and highlight, the equaliser mode, the plot size
// and the DPI band. The window control draws from it and feeds it the mouse;
// nothing here needs a window.
//
// The overlay mask is not copied: it is the model's overlayMask, the value
// that travels in EqUser2, so the curve buttons and the block always agree.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "graph/bezier.h"
#include "graph/display_list.h"
#include "graph/geometry.h"
#include "link/sync_graph.h"
#include "model/model.h"

namespace kestra {

// A rectangle in client pixels; right and bottom lie outside it.
struct GraphRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

constexpr int GRAPH_FREQ_MIN = 20;
constexpr int GRAPH_FREQ_MAX = 20000;
constexpr int GRAPH_RAW_GAIN_MAX = 300;
constexpr int FILTER_OFF_HIGH_PASS = 1;
constexpr int FILTER_OFF_LOW_PASS = 2;
constexpr int SELECT_NONE = -1;

// The slope of a filter in dB per octave from its combo index: 6 to 48 for
// codes 0 to 7, 0 for off (8 or anything larger, or negative).
int SlopeDbFromCode(int code);

// Everything the graph keeps, by the names the control has always used.
struct GraphState {
    GraphRect m_clientRect;
    int m_dpi = 96;
    int m_dpiBand = 0;
    GraphLayout m_layout;  // the plot, from the client rectangle and the DPI band

    // The current channel: drags change these, the getters return them.
    double m_gainDb[BAND_COUNT] = {};
    int m_freq[BAND_COUNT] = {};
    double m_q[BAND_COUNT] = {};
    int m_hpFreq = 0;
    int m_lpFreq = 0;
    int m_hpSlopeDb = 0;
    int m_lpSlopeDb = 0;
    int m_hpType = 0;
    int m_lpType = 0;
    int m_filterOff = 0;

    // Every channel, for the curves behind the current one; only the
    // setters change these.
    double m_allGainDb[CHANNEL_COUNT][BAND_COUNT] = {};
    int m_allFreq[CHANNEL_COUNT][BAND_COUNT] = {};
    double m_allQ[CHANNEL_COUNT][BAND_COUNT] = {};
    int m_allHpFreq[CHANNEL_COUNT] = {};
    int m_allLpFreq[CHANNEL_COUNT] = {};
    int m_allHpSlopeDb[CHANNEL_COUNT] = {};
    int m_allLpSlopeDb[CHANNEL_COUNT] = {};
    int m_allHpType[CHANNEL_COUNT] = {};
    int m_allLpType[CHANNEL_COUNT] = {};
    int m_allFilterOff[CHANNEL_COUNT] = {};

    // Selection, highlight, mode and the drag in progress.
    int m_selBand = SELECT_NONE;
    int m_selFilter = SELECT_NONE;
    int m_hoverBand = SELECT_NONE;
    int m_hoverMarker = SELECT_NONE;
    int m_peqMode = 0;
    int m_currentChannel = 0;
    int m_dragBand = SELECT_NONE;
    int m_dragQSide = 0;
    int m_dragFilter = SELECT_NONE;
    int m_qHandleOffset = 0;
    int m_hookInstalled = 0;
};

// The low-level mouse hook that keeps a drag going outside the plot. The
// window installs the real one; a test may refuse it.
struct DragHook {
    virtual ~DragHook() = default;
    // True when the hook is in place.
    virtual bool Install(const GraphLayout& plot) = 0;
    virtual void Remove() = 0;
};

// What a paint computed for each curve, in paint order (the dump tool and
// tests read it; the window has none).
struct CurveSink {
    virtual ~CurveSink() = default;
    virtual void OnCurve(const CBezier& curve, int selBand, int selFilter, int filterOff) = 0;
};

class Spectrum : public GraphView {
public:
    // mutex: the one that guards the model against the link's threads, or
    // null where nothing else touches the model.
    explicit Spectrum(Model& model, std::recursive_mutex* mutex = nullptr);

    // Called whenever the graph wants to be painted again (the window
    // invalidates itself); every call is also counted.
    void SetRedrawHandler(std::function<void()> handler) { m_redraw = std::move(handler); }
    int RedrawCount() const { return m_redrawCount; }

    // ---- The current channel ---------------------------------------------
    // Frequencies outside 20..20000 Hz and raw gains above 300 are not taken:
    // the band keeps what it had. Q values are taken as handed in.
    void SetBandFrequencies(const int (&hz)[BAND_COUNT]) override;
    void SetBandGains(const int (&raw)[BAND_COUNT]) override;
    void SetBandQs(const double (&q)[BAND_COUNT]) override;
    // Frequencies are kept as handed in; slope codes 0..7 give 6..48 dB per
    // octave, anything else switches that filter's curve off.
    void SetCrossover(int hpHz, int lpHz, int hpSlope, int lpSlope, int hpType, int lpType, bool redraw) override;
    // band 0..30, or 31 for all of them.
    void UpdateBandPoints(int band, bool redraw) override;

    // ---- Every channel -----------------------------------------------------
    void SetAllBandFrequencies(const int (&hz)[CHANNEL_COUNT][BAND_COUNT]) override;
    void SetAllBandGains(const int (&raw)[CHANNEL_COUNT][BAND_COUNT]) override;
    void SetAllBandQs(const double (&q)[CHANNEL_COUNT][BAND_COUNT]) override;
    void SetAllCrossovers(const int (&hpHz)[CHANNEL_COUNT], const int (&lpHz)[CHANNEL_COUNT],
                          const int (&hpSlope)[CHANNEL_COUNT], const int (&lpSlope)[CHANNEL_COUNT],
                          const int (&hpType)[CHANNEL_COUNT], const int (&lpType)[CHANNEL_COUNT]) override;

    // ---- Display state -----------------------------------------------------
    // The plot geometry and the current channel's band points.
    void SetLayoutRect(const GraphRect& client);
    // The screen's DPI: its band sets the pixels per decade and the fonts,
    // the gain labels' distance follows the exact DPI.
    void SetScreenDpi(int dpi);
    // A channel outside 0..15 changes nothing.
    void SetCurrentChannel(int channel, bool redraw);
    // 1 parametric, 0 graphic; always redraws.
    void SetParametricMode(int mode);
    // A band of 31 or more is refused; a negative one selects none.
    bool SelectBand(int band);
    // 0 high-pass, any positive value the low-pass, any negative value none.
    void SelectFilterHandle(int which, bool redraw) override;
    // Lights a band (0..30) or a marker (0 "H", 1 "L") as the pointer would;
    // -1 for none. Values outside those ranges light nothing.
    void SetHighlight(int band, int marker);

    // ---- Overlay mask (the model's) ------------------------------------------
    void SetOverlayMask(int mask);
    // Flips the channel's bit and answers the new mask; a channel outside
    // 0..15 flips nothing.
    int ToggleOverlayChannel(int channel);
    int GetOverlayMask() const;

    // ---- Read-back -----------------------------------------------------------
    const int* BandFrequencies() const { return m_s.m_freq; }
    const double* BandGains() const { return m_s.m_gainDb; }  // dB
    const double* BandQs() const { return m_s.m_q; }
    std::vector<int> GetBandFrequencies() const override;
    std::vector<double> GetBandGains() const override;
    std::vector<double> GetBandQs() const override;
    int GetHighPassFrequency() const override { return m_s.m_hpFreq; }
    int GetLowPassFrequency() const override { return m_s.m_lpFreq; }

    void Invalidate() override;

    // ---- Painting --------------------------------------------------------------
    // The whole picture of the client rectangle as drawing steps: background,
    // grid, the overlay curves, the current curve with its selection, band
    // numbers, Q handles, band values and filter markers.
    void Paint(DisplayList& list, const GraphRect& client, CurveSink* sink = nullptr);

    // ---- Mouse (client pixels, negative or beyond the control from the hook) --
    void SetDragHook(DragHook* hook) { m_hook = hook; }
    void OnLButtonDown(GraphPoint pt);
    void OnMouseMove(GraphPoint pt);
    void OnLButtonUp(GraphPoint pt);
    int HitTestFilterHandle(GraphPoint pt) const;
    void TrackBandHover(GraphPoint pt);
    void TrackFilterHandle(GraphPoint pt);
    void UpdateSelectedBandWidth(int band);
    // Ends a drag and removes the hook, as the main window does when it closes.
    void RemoveDragHook();

    const GraphState& State() const { return m_s; }
    const CBezier& Bezier() const { return m_bezier; }

protected:
    GraphState m_s;

private:
    std::unique_lock<std::recursive_mutex> LockModel() const;
    void UpdateCrossoverPoints();
    void UpdateChannelBandPoints(int channel);
    void UpdateChannelCrossoverPoints(int channel);
    // Recomputes the filter shape of a channel when its frequency is in range;
    // otherwise that channel's last shape for the filter stays.
    void TakeFilterShape(int channel, int filter, int hz, int type, int slopeDb);
    void UseFilterShapes(int channel);
    void InstallHookIfNeeded();
    void DrawGrid(DisplayList& list) const;
    void DrawBandNumbers(DisplayList& list) const;
    void DrawQHandles(DisplayList& list);
    void DrawBandInfo(DisplayList& list) const;
    void DrawFilterHandles(DisplayList& list) const;

    CBezier m_bezier;
    FilterShape m_filterShapes[CHANNEL_COUNT][2];
    bool m_filterShapeKnown[CHANNEL_COUNT][2] = {};
    DragHook* m_hook = nullptr;

    Model& m_model;
    std::recursive_mutex* m_mutex;
    std::function<void()> m_redraw;
    int m_redrawCount = 0;
};

// Hands the model's current channel, every channel's values, the plot size,
// the current channel and the equaliser mode to the graph, clears its
// selection and repaints it (whatever redraw says: the mode always repaints;
// redraw goes with the channel). The main window's RefreshGraph is this with
// the control's client rectangle; the caller holds the model mutex.
void RefreshGraph(Spectrum& graph, const Model& m, const GraphRect& client, int peqMode, bool redraw);

}  // namespace kestra
