/*
 * Spectrum keeps its own copy of what it draws and turns it into curve points on demand. Setters
 * filter what the model hands over (refused frequencies and gains keep the old value, slope codes
 * become dB per octave plus an off bit), the Update functions turn the current or an overlay
 * channel's values into points inside the one shared m_bezier, and TakeFilterShape caches filter
 * shapes per channel. The overlay mask alone lives in the model and is read and written under the
 * optional mutex. RefreshGraph fixes the order: values first, then layout, crossovers, channel,
 * selection and mode.
 */
#include "graph/response_graph.h"

#include <algorithm>

#include "view/layout.h"

namespace kestra {

namespace {

// Both ends are taken: 20 and 20000 Hz pass, 19 and 20001 do not.
bool FrequencyTaken(int hz) { return hz >= GRAPH_FREQ_MIN && hz <= GRAPH_FREQ_MAX; }

// The raw model gain as dB: 150 is 0.0, 0 is +15.0, 300 is -15.0.
bool GainTaken(int raw, double& db) {
    // The unsigned cast makes negative raw values huge, so one comparison refuses both ends; on
    // refusal db is left untouched.
    if (static_cast<unsigned>(raw) > GRAPH_RAW_GAIN_MAX) return false;
    // Floating division keeps tenths: raw 155 gives -0.5 dB.
    db = 15.0 - raw / 10.0;
    return true;
}

// A refused frequency leaves out[b] as it was, so one bad value does not move the band.
void TakeFrequencies(const int (&hz)[BAND_COUNT], int (&out)[BAND_COUNT]) {
    for (int b = 0; b < BAND_COUNT; ++b)
        if (FrequencyTaken(hz[b])) out[b] = hz[b];
}

void TakeGains(const int (&raw)[BAND_COUNT], double (&out)[BAND_COUNT]) {
    // The result is ignored on purpose of the call pattern: GainTaken writes nothing on refusal,
    // so the band keeps its gain.
    for (int b = 0; b < BAND_COUNT; ++b) GainTaken(raw[b], out[b]);
}

// One filter's slope code into dB per octave and its off bit.
void TakeSlope(int code, int offBit, int& slopeDb, int& filterOff) {
    slopeDb = SlopeDbFromCode(code);
    // The bit is cleared as well as set, so a filter whose slope comes back from off shows its
    // curve again.
    if (slopeDb == 0)
        filterOff |= offBit;
    else
        filterOff &= ~offBit;
}

}  // namespace

int SlopeDbFromCode(int code) {
    // The unsigned cast sends negative codes past SLOPE_OFF, so they give 0; code 0 gives 6 and
    // code 7 gives 48.
    return static_cast<unsigned>(code) < SLOPE_OFF ? 6 * (code + 1) : 0;
}

// Gains stay at their zero initialisers; both filters start switched off for every channel.
Spectrum::Spectrum(Model& model, std::recursive_mutex* mutex) : m_model(model), m_mutex(mutex) {
    // Never drawn before the first hand-over, but finite all the same.
    for (int b = 0; b < BAND_COUNT; ++b) {
        m_s.m_freq[b] = ISO_BAND_FREQS[b];
        m_s.m_q[b] = DEFAULT_BAND_Q;
        for (int c = 0; c < CHANNEL_COUNT; ++c) {
            m_s.m_allFreq[c][b] = ISO_BAND_FREQS[b];
            m_s.m_allQ[c][b] = DEFAULT_BAND_Q;
        }
    }
    m_s.m_hpFreq = GRAPH_FREQ_MIN;
    m_s.m_lpFreq = GRAPH_FREQ_MAX;
    m_s.m_filterOff = FILTER_OFF_HIGH_PASS | FILTER_OFF_LOW_PASS;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        m_s.m_allHpFreq[c] = GRAPH_FREQ_MIN;
        m_s.m_allLpFreq[c] = GRAPH_FREQ_MAX;
        m_s.m_allFilterOff[c] = m_s.m_filterOff;
    }
}

// With no mutex this returns a lock that owns nothing, so callers can write the same line either
// way; the mutex is recursive, so a thread already holding it may lock again.
std::unique_lock<std::recursive_mutex> Spectrum::LockModel() const {
    return m_mutex ? std::unique_lock(*m_mutex) : std::unique_lock<std::recursive_mutex>();
}

void Spectrum::Invalidate() {
    // Counted before the handler runs, and counted even when no handler is set.
    ++m_redrawCount;
    if (m_redraw) m_redraw();
}

void Spectrum::SetBandFrequencies(const int (&hz)[BAND_COUNT]) { TakeFrequencies(hz, m_s.m_freq); }

void Spectrum::SetBandGains(const int (&raw)[BAND_COUNT]) { TakeGains(raw, m_s.m_gainDb); }

// No range check: an out-of-range Q is held to 0.1..10 by GeometryQ only when shapes are computed.
void Spectrum::SetBandQs(const double (&q)[BAND_COUNT]) { std::copy(std::begin(q), std::end(q), m_s.m_q); }

// Frequencies are stored unchecked here; an out-of-range one is dropped later by TakeFilterShape,
// which then keeps the previous shape.
void Spectrum::SetCrossover(int hpHz, int lpHz, int hpSlope, int lpSlope, int hpType, int lpType, bool redraw) {
    m_s.m_hpFreq = hpHz;
    m_s.m_lpFreq = lpHz;
    TakeSlope(hpSlope, FILTER_OFF_HIGH_PASS, m_s.m_hpSlopeDb, m_s.m_filterOff);
    TakeSlope(lpSlope, FILTER_OFF_LOW_PASS, m_s.m_lpSlopeDb, m_s.m_filterOff);
    m_s.m_hpType = hpType;
    m_s.m_lpType = lpType;
    // The shapes follow at the next paint, for the channel that is current
    // then (a refresh hands the values over before it names the channel).
    if (redraw) Invalidate();
}

void Spectrum::UpdateBandPoints(int band, bool redraw) {
    // BAND_COUNT itself is allowed and means every band; anything above it or negative does
    // nothing.
    if (band < 0 || band > BAND_COUNT) return;
    // Band 4 gives first = last = 4; BAND_COUNT gives 0..BAND_COUNT-1.
    const int first = band == BAND_COUNT ? 0 : band, last = band == BAND_COUNT ? BAND_COUNT - 1 : band;
    for (int b = first; b <= last; ++b)
        m_bezier.SetBandPoints(ComputeBandShape(m_s.m_layout, m_s.m_freq[b], m_s.m_q[b], m_s.m_gainDb[b]), b);
    if (redraw) Invalidate();
}

// Writes into the same m_bezier bands as the current channel, so after an overlay channel is drawn
// the current one must be recomputed.
void Spectrum::UpdateChannelBandPoints(int channel) {
    for (int b = 0; b < BAND_COUNT; ++b)
        m_bezier.SetBandPoints(ComputeBandShape(m_s.m_layout, m_s.m_allFreq[channel][b], m_s.m_allQ[channel][b],
                                                m_s.m_allGainDb[channel][b]),
                               b);
}

void Spectrum::TakeFilterShape(int channel, int filter, int hz, int type, int slopeDb) {
    if (hz < GRAPH_FREQ_MIN || hz > GRAPH_FREQ_MAX) return;
    // Filter 0 is the high-pass; any other value takes the low-pass shape.
    m_filterShapes[channel][filter] = filter == 0 ? ComputeHighPassShape(m_s.m_layout, hz, type, slopeDb)
                                                  : ComputeLowPassShape(m_s.m_layout, hz, type, slopeDb);
    // The known flag never goes back to false, so a cached shape outlives later out-of-range
    // frequencies.
    m_filterShapeKnown[channel][filter] = true;
}

void Spectrum::UseFilterShapes(int channel) {
    // A filter whose shape was never computed is handed over as null.
    m_bezier.SetFilterPoints(m_filterShapeKnown[channel][0] ? &m_filterShapes[channel][0] : nullptr,
                             m_filterShapeKnown[channel][1] ? &m_filterShapes[channel][1] : nullptr);
}

void Spectrum::UpdateCrossoverPoints() {
    // The current channel's live values go into that channel's slot of the shared cache, replacing
    // whatever the overlay copy put there.
    const int c = m_s.m_currentChannel;
    TakeFilterShape(c, 0, m_s.m_hpFreq, m_s.m_hpType, m_s.m_hpSlopeDb);
    TakeFilterShape(c, 1, m_s.m_lpFreq, m_s.m_lpType, m_s.m_lpSlopeDb);
    UseFilterShapes(c);
}

void Spectrum::UpdateChannelCrossoverPoints(int c) {
    TakeFilterShape(c, 0, m_s.m_allHpFreq[c], m_s.m_allHpType[c], m_s.m_allHpSlopeDb[c]);
    TakeFilterShape(c, 1, m_s.m_allLpFreq[c], m_s.m_allLpType[c], m_s.m_allLpSlopeDb[c]);
    UseFilterShapes(c);
}

void Spectrum::SetAllBandFrequencies(const int (&hz)[CHANNEL_COUNT][BAND_COUNT]) {
    for (int c = 0; c < CHANNEL_COUNT; ++c) TakeFrequencies(hz[c], m_s.m_allFreq[c]);
}

void Spectrum::SetAllBandGains(const int (&raw)[CHANNEL_COUNT][BAND_COUNT]) {
    for (int c = 0; c < CHANNEL_COUNT; ++c) TakeGains(raw[c], m_s.m_allGainDb[c]);
}

void Spectrum::SetAllBandQs(const double (&q)[CHANNEL_COUNT][BAND_COUNT]) {
    for (int c = 0; c < CHANNEL_COUNT; ++c) std::copy(std::begin(q[c]), std::end(q[c]), m_s.m_allQ[c]);
}

// The per-channel twin of SetCrossover: frequencies unchecked, slope codes turned into dB and off
// bits of m_allFilterOff.
void Spectrum::SetAllCrossovers(const int (&hpHz)[CHANNEL_COUNT], const int (&lpHz)[CHANNEL_COUNT],
                                const int (&hpSlope)[CHANNEL_COUNT], const int (&lpSlope)[CHANNEL_COUNT],
                                const int (&hpType)[CHANNEL_COUNT], const int (&lpType)[CHANNEL_COUNT]) {
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        m_s.m_allHpFreq[c] = hpHz[c];
        m_s.m_allLpFreq[c] = lpHz[c];
        TakeSlope(hpSlope[c], FILTER_OFF_HIGH_PASS, m_s.m_allHpSlopeDb[c], m_s.m_allFilterOff[c]);
        TakeSlope(lpSlope[c], FILTER_OFF_LOW_PASS, m_s.m_allLpSlopeDb[c], m_s.m_allFilterOff[c]);
        m_s.m_allHpType[c] = hpType[c];
        m_s.m_allLpType[c] = lpType[c];
    }
}

void Spectrum::SetLayoutRect(const GraphRect& client) {
    m_s.m_clientRect = client;
    // The layout is rebuilt first because ComputeBandShape reads it; filter shapes follow only at
    // the next paint.
    m_s.m_layout = ComputeLayout(client, m_s.m_dpiBand);
    UpdateBandPoints(BAND_COUNT, false);
}

void Spectrum::SetScreenDpi(int dpi) {
    m_s.m_dpi = dpi;
    // The band drives layout and fonts; the exact dpi is kept for ScaleByDpi.
    m_s.m_dpiBand = DpiBand(dpi);
    // The stored client rectangle is reused, so a DPI change alone re-lays the plot.
    SetLayoutRect(m_s.m_clientRect);
}

void Spectrum::SetCurrentChannel(int channel, bool redraw) {
    if (channel < 0 || channel >= CHANNEL_COUNT) return;
    m_s.m_currentChannel = channel;
    // The curve object is told too, so its channel matches before any paint.
    m_bezier.SetChannel(channel);
    if (redraw) Invalidate();
}

void Spectrum::SetParametricMode(int mode) {
    // Any non-zero mode becomes 1, and the call always repaints.
    m_s.m_peqMode = mode != 0 ? 1 : 0;
    Invalidate();
}

bool Spectrum::SelectBand(int band) {
    // Only too-high bands are refused; a negative one clears the selection and returns true.
    if (band >= BAND_COUNT) return false;
    const int b = band < 0 ? SELECT_NONE : band;
    m_s.m_selBand = b;
    m_s.m_hoverBand = b;
    // Selecting a band clears the filter selection and marker highlight, keeping band and filter
    // selection exclusive.
    m_s.m_selFilter = SELECT_NONE;
    m_s.m_hoverMarker = SELECT_NONE;
    Invalidate();
    return true;
}

void Spectrum::SelectFilterHandle(int which, bool redraw) {
    // Any positive value means the low-pass, so 5 selects filter 1.
    const int f = which < 0 ? SELECT_NONE : (which == 0 ? 0 : 1);
    m_s.m_selFilter = f;
    m_s.m_hoverMarker = f;
    m_s.m_selBand = SELECT_NONE;
    m_s.m_hoverBand = SELECT_NONE;
    if (redraw) Invalidate();
}

// No Invalidate here: the caller repaints when it wants the highlight shown.
void Spectrum::SetHighlight(int band, int marker) {
    m_s.m_hoverBand = band >= 0 && band < BAND_COUNT ? band : SELECT_NONE;
    m_s.m_hoverMarker = marker == 0 || marker == 1 ? marker : SELECT_NONE;
}

void Spectrum::SetOverlayMask(int mask) {
    const auto lock = LockModel();
    // Only the low 16 bits are kept, one per channel.
    m_model.overlayMask = static_cast<uint16_t>(mask & 0xFFFF);
}

int Spectrum::ToggleOverlayChannel(int channel) {
    const auto lock = LockModel();
    if (channel >= 0 && channel < CHANNEL_COUNT)
        m_model.overlayMask = static_cast<uint16_t>(m_model.overlayMask ^ (1u << channel));
    return m_model.overlayMask;
}

int Spectrum::GetOverlayMask() const {
    const auto lock = LockModel();
    return m_model.overlayMask;
}

// Copies of all BAND_COUNT values, unlike the pointer getters in the header.
std::vector<int> Spectrum::GetBandFrequencies() const { return {std::begin(m_s.m_freq), std::end(m_s.m_freq)}; }

std::vector<double> Spectrum::GetBandGains() const { return {std::begin(m_s.m_gainDb), std::end(m_s.m_gainDb)}; }

std::vector<double> Spectrum::GetBandQs() const { return {std::begin(m_s.m_q), std::end(m_s.m_q)}; }

void RefreshGraph(Spectrum& graph, const Model& m, const GraphRect& client, int peqMode, bool redraw) {
    // A model channel out of range is held to 0..CHANNEL_COUNT-1 rather than refused.
    const int cur = std::clamp(m.currentChannel, 0, CHANNEL_COUNT - 1);
    graph.SetBandQs(m.eqQ[cur]);
    graph.SetBandFrequencies(m.eqFreq[cur]);
    graph.SetBandGains(m.eqGain[cur]);
    graph.SetAllBandQs(m.eqQ);
    graph.SetAllBandFrequencies(m.eqFreq);
    graph.SetAllBandGains(m.eqGain);
    // After the band setters so the band points are computed from the new values.
    graph.SetLayoutRect(client);
    graph.SetCrossover(m.hpfFreq[cur], m.lpfFreq[cur], m.hpfSlope[cur], m.lpfSlope[cur], m.hpfType[cur],
                       m.lpfType[cur], false);
    graph.SetAllCrossovers(m.hpfFreq, m.lpfFreq, m.hpfSlope, m.lpfSlope, m.hpfType, m.lpfType);
    // Last of the value steps, so the redraw it may ask for sees everything already handed over.
    graph.SetCurrentChannel(cur, redraw);
    graph.SelectFilterHandle(SELECT_NONE, false);
    // SetParametricMode always invalidates, so the graph repaints even when redraw is false.
    graph.SetParametricMode(peqMode != 0 ? 1 : 0);
}

}  // namespace kestra
