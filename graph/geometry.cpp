/*
 * Maps between the response graph's pixels and frequency and gain: x runs logarithmically over
 * three decades from 20 Hz, and y runs in 5 dB steps around the 0 dB line. ComputeLayout fixes the
 * plot's edges and scales from the client size and DPI band. The other functions read that layout
 * to place band shapes (seven points, two cubics), filter shapes (four points, one cubic) and the
 * filter markers.
 */
#include "graph/geometry.h"

#include <algorithm>
#include <cmath>

#include "graph/response_graph.h"

namespace kestra {

namespace {

// Positions are truncated toward zero; the allowance keeps a value that is an
// exact integer in theory (20000 Hz is exactly three decades up) on that
// integer whatever the C library's last bit of log10 or pow says.
constexpr double TRUNC_ALLOWANCE = 1e-9;

int Truncate(double v) { return static_cast<int>(std::trunc(v + (v >= 0 ? TRUNC_ALLOWANCE : -TRUNC_ALLOWANCE))); }

const double LOG10_20 = std::log10(20.0);

int KneeOf(int type) {
    switch (type) {
    case FILTER_BUTTERWORTH: return 162;
    case FILTER_LINKWITZ_RILEY: return 210;
    default: return 321;
    }
}

int DepthOf(const GraphLayout& l, int type, int slopeDb) {
    // Depths are used as the far control point's y as they stand. A slope outside 6..48 in steps
    // of 6 leaves that point on the 0 dB line; 24 dB gives index 3.
    static constexpr int steep[8] = {500, 900, 1350, 1750, 2150, 2550, 2900, 3600};
    static constexpr int bessel[8] = {430, 750, 1200, 1400, 1700, 2000, 2150, 2500};
    if (slopeDb % 6 != 0 || slopeDb < 6 || slopeDb > 48) return l.zeroDbY;
    const int i = slopeDb / 6 - 1;
    return (type == FILTER_BUTTERWORTH || type == FILTER_LINKWITZ_RILEY) ? steep[i] : bessel[i];
}

}  // namespace

int PixelsPerDecade(int dpiBand) {
    static constexpr int table[5] = {318, 360, 450, 546, 590};
    return table[std::clamp(dpiBand, 0, 4)];
}

GraphLayout ComputeLayout(const GraphRect& client, int dpiBand) {
    GraphLayout l;
    const int h = client.Height() - 32;
    // r splits half of h's remainder by 6 onto each of top and bottom, with 0 dB three steps above
    // bottom. Client height 332 gives h 300, r 0, px5dB 50 and zeroDbY bottom - 150.
    const int r = h > 0 ? (h % 6) / 2 : 0;
    l.top = client.top + 10 + r;
    l.bottom = client.bottom - 22 - r;
    l.px5dB = std::max(0, h / 6);
    l.pixelsPerDecade = PixelsPerDecade(dpiBand);
    l.span = 3 * l.pixelsPerDecade;
    l.left = client.left + 30;
    // In a client wider than span + 40, the span is centred within margins of at least 30 px left
    // and 10 px right.
    if (client.Width() > l.span + 40) l.left += (client.Width() - l.span - 40) / 2;
    l.right = l.left + l.span;
    l.zeroDbY = l.bottom - 3 * l.px5dB;
    return l;
}

// Pixels from left to the frequency, before truncation.
static double DecadeOffset(const GraphLayout& l, double hz) {
    if (!(hz > 0)) hz = GRAPH_FREQ_MIN;
    return (std::log10(hz) - LOG10_20) * l.pixelsPerDecade;
}

// 200 Hz is one decade up: with 318 px per decade it lies 318 px right of left, and FrequencyOfX
// maps that x back to 200.
int XOfFrequency(const GraphLayout& l, double hz) { return l.left + Truncate(DecadeOffset(l, hz)); }

int FrequencyOfX(const GraphLayout& l, int x) {
    return Truncate(std::pow(10.0, static_cast<double>(x - l.left) / l.pixelsPerDecade + LOG10_20));
}

int YOfGain(const GraphLayout& l, double db) {
    return static_cast<int>(std::trunc(l.zeroDbY - l.px5dB * db / 5.0));
}

double GeometryQ(double q) {
    if (std::isnan(q)) return DEFAULT_BAND_Q;
    return std::clamp(q, 0.1, 10.0);
}

void SetBandShapeWidth(BandShape& s, int px, double q) {
    q = GeometryQ(q);
    const double c = px;
    double off[BAND_SHAPE_POINTS];
    // From Q 0.7 up, the feet lie ±398/Q and the shoulders ±39.8/Q from the peak, with the control
    // points on it; Q 1 puts the shoulders at trunc(c ± 39.8). Below 0.7 the feet are fixed and
    // the control points move out.
    if (q >= 0.7) {
        const double foot = 398.0 / q, shoulder = 39.8 / q;
        const double o[] = {-foot, 0, -shoulder, 0, shoulder, 0, foot};
        std::copy(std::begin(o), std::end(o), off);
    } else {
        const double foot = 542.8571428571429, control = 35.0 / q, shoulder = 30.0 / q;
        const double o[] = {-foot, -control, -shoulder, 0, shoulder, control, foot};
        std::copy(std::begin(o), std::end(o), off);
    }
    for (int i = 0; i < BAND_SHAPE_POINTS; ++i) s.p[i].x = static_cast<int>(std::trunc(c + off[i]));
}

BandShape ComputeBandShape(const GraphLayout& l, int hz, double q, double gainDb) {
    BandShape s;
    SetBandShapeWidth(s, XOfFrequency(l, hz), q);
    for (GraphPoint& p : s.p) p.y = l.zeroDbY;
    if (gainDb != 0.0) {
        const int y = YOfGain(l, gainDb);
        s.p[2].y = s.p[3].y = s.p[4].y = y;
    }
    return s;
}

FilterShape ComputeHighPassShape(const GraphLayout& l, int hz, int type, int slopeDb) {
    const int xf = XOfFrequency(l, hz), y0 = l.zeroDbY;
    // One cubic runs from the deep point 954 px left, with control points at the frequency and 95
    // px left of it, to 0 dB at the knee; the low-pass shape mirrors it.
    return {{{xf - 954, DepthOf(l, type, slopeDb)}, {xf, y0}, {xf - 95, y0}, {xf + KneeOf(type), y0}}};
}

FilterShape ComputeLowPassShape(const GraphLayout& l, int hz, int type, int slopeDb) {
    const int xf = XOfFrequency(l, hz), y0 = l.zeroDbY;
    return {{{xf - KneeOf(type), y0}, {xf + 95, y0}, {xf, y0}, {xf + 954, DepthOf(l, type, slopeDb)}}};
}

int MarkerX(const GraphLayout& l, int hz) { return Truncate(DecadeOffset(l, hz) + l.left - 5); }

}  // namespace kestra
