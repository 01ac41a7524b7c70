/*
 * Turns the stored band and filter shapes into one height per plot column, then into drawable
 * runs. Compute samples each cubic segment at 39 points and adds its deviation from the 0 dB line
 * into the column array. It then pushes the columns beyond each enabled filter below the plot and
 * cuts the columns into runs inside the plot. Draw runs Compute and appends the runs and the
 * selection outline to a display list.
 */
#include "graph/bezier.h"

#include <algorithm>

namespace kestra {

const Argb CURVE_COLOURS[CHANNEL_COUNT] = {
    Rgb(207, 196, 1),  Rgb(241, 130, 0),  Rgb(231, 0, 18),    Rgb(119, 153, 0),
    Rgb(1, 169, 100),  Rgb(0, 188, 195),  Rgb(30, 78, 255),   Rgb(73, 67, 189),
    Rgb(255, 241, 0),  Rgb(255, 183, 98), Rgb(255, 108, 160), Rgb(156, 255, 83),
    Rgb(0, 255, 168),  Rgb(92, 249, 255), Rgb(118, 182, 255), Rgb(148, 142, 255),
};

Argb CurveColour(int channel) {
    return channel >= 0 && channel < CHANNEL_COUNT ? CURVE_COLOURS[channel] : Rgb(255, 0, 0);
}

namespace {

bool InBox(GraphPoint pt, int left, int top, int right, int bottom) {
    return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
}

int IntX(const PointF& p) { return static_cast<int>(p.x); }

}  // namespace

void CBezier::SetBandPoints(const BandShape& shape, int band) {
    if (band >= 0 && band < BAND_COUNT) m_bandPoints[band] = shape;
}

void CBezier::SetFilterPoints(const FilterShape* highPass, const FilterShape* lowPass) {
    m_hasHighPass = highPass != nullptr;
    m_hasLowPass = lowPass != nullptr;
    if (highPass) m_hpfPoints = *highPass;
    if (lowPass) m_lpfPoints = *lowPass;
}

GraphPoint CBezier::GetBandLabelPos(int band) const {
    if (band < 0 || band >= BAND_COUNT) return {};
    const GraphPoint peak = m_bandPoints[band].p[3];
    return {peak.x - (band < 9 ? 3 : 8), peak.y - 7};
}

// Bernstein form in Horner style: b is C(n,i), built exactly as b*(n-i+1)/i, power is t^i, and
// each step multiplies the sum by u once more. For n = 3 the loop leaves u³P0 + 3tu²P1 + 3t²uP2
// and the tail adds t³P3. points needs n + 1 entries.
PointF CBezier::Evaluate(int n, const GraphPoint* points, double t) {
    const double u = 1.0 - t;
    double x = points[0].x * u, y = points[0].y * u;
    double power = 1.0;
    long long b = 1;
    for (int i = 1; i < n; ++i) {
        power *= t;
        b = b * (n - i + 1) / i;
        x = (b * power * points[i].x + x) * u;
        y = (b * power * points[i].y + y) * u;
    }
    x += power * t * points[n].x;
    y += power * t * points[n].y;
    return {static_cast<float>(x), static_cast<float>(y)};
}

void CBezier::SampleSegment(const GraphPoint* points, PointF (&s)[BEZIER_SAMPLES]) const {
    // t is stepped, not multiplied, so that the last sample lies just below 1.
    const double step = 1.0 / 38;
    double t = 0;
    for (int k = 0; k < BEZIER_SAMPLES; ++k, t += step) s[k] = Evaluate(3, points, t);
}

// Adds one segment's distance from the 0 dB line to the columns it covers.
// A segment whose samples never reach the plot is left out.
void CBezier::AddSegment(const GraphLayout& l, const PointF (&s)[BEZIER_SAMPLES], bool startsAtPeak) {
    int firstSample = -1, firstCol = 0;
    // A band's second segment starts at the peak, from the first sample in a column right of the
    // peak's. If every sample shares that column, the segment adds nothing.
    if (startsAtPeak) {
        // The peak's column belongs to the left segment.
        const int peakX = IntX(s[0]);
        for (int k = 1; k < BEZIER_SAMPLES; ++k)
            if (IntX(s[k]) > peakX) {
                firstSample = k;
                break;
            }
        firstCol = peakX + 1;
    } else {
        for (int k = 0; k < BEZIER_SAMPLES; ++k)
            if (s[k].x >= l.left) {
                firstSample = k;
                break;
            }
        // A segment entering from left of the plot covers it from its left edge, interpolated
        // across the edge.
        if (firstSample >= 0) firstCol = firstSample > 0 ? l.left : IntX(s[0]);
    }
    if (firstSample < 0) return;

    int lastSample = -1, lastCol = 0;
    // Unless the last sample at or left of the right edge is the final one, the sample after it is
    // kept too, so the column at right is interpolated across the edge.
    for (int k = BEZIER_SAMPLES - 1; k >= 0; --k)
        if (s[k].x <= l.right) {
            lastSample = k == BEZIER_SAMPLES - 1 ? k : k + 1;
            lastCol = k == BEZIER_SAMPLES - 1 ? IntX(s[k]) : l.right;
            break;
        }
    if (lastSample < 0) return;

    const int n = static_cast<int>(m_columns.size());
    firstCol = std::max(firstCol, l.left);
    lastCol = std::min(lastCol, l.left + n - 1);
    // Samples and columns advance together: x grows along every segment the
    // graph builds, so the first sample at or right of a column only moves on.
    int k = firstSample;
    for (int col = firstCol; col <= lastCol; ++col) {
        while (k <= lastSample && IntX(s[k]) < col) ++k;
        if (k > lastSample) break;
        double h = s[k].y;
        // Between samples the height is interpolated linearly by their truncated x. In the peak
        // case k starts at 1, so k - 1 exists.
        if (s[k].x != static_cast<float>(col) && k > 0) {
            const int x0 = IntX(s[k - 1]), x1 = IntX(s[k]);
            if (x1 != x0) h = s[k - 1].y + (static_cast<double>(s[k].y) - s[k - 1].y) * (col - x0) / (x1 - x0);
        }
        float& y = m_columns[col - l.left];
        // Each segment adds h - zeroDbY to a column that starts at zeroDbY: bands 20 px and 10 px
        // above the line at one column leave it at zeroDbY - 30.
        y = static_cast<float>(y - (l.zeroDbY - h));
    }
}

void CBezier::FindRuns(const GraphLayout& l) {
    // Opening and closing never fall on the same column, so every run holds at least two columns.
    // A column touching top or bottom closes a run.
    m_runs.clear();
    const int n = static_cast<int>(m_columns.size());
    const float top = static_cast<float>(l.top), bottom = static_cast<float>(l.bottom);
    bool open = false;
    CurveRun run;
    for (int i = 0; i < n; ++i) {
        const float y = m_columns[i];
        if (!open) {
            if (y < top || y > bottom) continue;
            open = true;
            run.first = i;
            run.firstY = y;
            if (i > 0 && m_columns[i - 1] > bottom) run.firstY = bottom;
            if (i > 0 && m_columns[i - 1] < top) run.firstY = top;
        } else if (y >= bottom || y <= top || i == n - 1) {
            run.last = i;
            run.lastY = std::clamp(y, top, bottom);
            m_runs.push_back(run);
            open = false;
        }
    }
}

void CBezier::Compute(const GraphLayout& l, int selBand, int selFilter, int filterOff) {
    const int n = std::max(0, l.right - l.left + 1);
    m_columns.assign(n, static_cast<float>(l.zeroDbY));
    m_selectionCount = 0;
    std::fill(std::begin(m_selection), std::end(m_selection), PointF{});
    PointF s[BEZIER_SAMPLES];
    const float left = static_cast<float>(l.left), right = static_cast<float>(l.right);

    for (int b = 0; b < BAND_COUNT; ++b) {
        for (int seg = 0; seg < 2; ++seg) {
            // Segment 0 is p[0..3] and segment 1 is p[3..6]. Their shared peak column is counted
            // only once, for segment 0.
            SampleSegment(&m_bandPoints[b].p[3 * seg], s);
            if (b == selBand) {
                for (int k = 0; k < BEZIER_SAMPLES; ++k)
                    m_selection[BEZIER_SAMPLES * seg + k] = {std::clamp(s[k].x, left, right), s[k].y};
                m_selectionCount = BAND_SELECTION_POINTS;
            }
            AddSegment(l, s, seg == 1);
        }
    }

    // push takes a 0 dB column to 0.01 px below bottom, out of every run. With zeroDbY 200 and
    // bottom 300, a flat column becomes 300.01, while a band 60 px up becomes 240.01 and still
    // draws.
    const double push = (l.bottom - l.zeroDbY) + 0.01;
    const float top = static_cast<float>(l.top), bottom = static_cast<float>(l.bottom);
    for (int f = 0; f < 2; ++f) {
        const bool highPass = f == 0;
        if (filterOff & (highPass ? 1 : 2)) continue;
        if (!(highPass ? m_hasHighPass : m_hasLowPass)) continue;
        SampleSegment(highPass ? m_hpfPoints.p : m_lpfPoints.p, s);
        if (f == selFilter) {
            for (int k = 0; k < BEZIER_SAMPLES; ++k)
                m_selection[k] = {std::clamp(s[k].x, left, right), std::clamp(s[k].y, top, bottom)};
            const float edge = highPass ? left : right;
            const PointF zero{edge, static_cast<float>(l.zeroDbY)}, low{edge, bottom};
            m_selection[BEZIER_SAMPLES] = highPass ? zero : low;
            m_selection[BEZIER_SAMPLES + 1] = highPass ? low : zero;
            m_selectionCount = FILTER_SELECTION_POINTS;
        }
        AddSegment(l, s, false);
        // Beyond the filter's curve the response lies just below the plot, so
        // flat columns there are not drawn while a band's rise still shows.
        int from = 0, to = 0;
        if (highPass) {
            if (s[0].x > left) to = std::min(IntX(s[0]) - l.left, n);
        } else {
            // Low-pass covers the columns after the last sample's: none when that sample lies at
            // or past the right edge, all when it lies left of the plot.
            from = std::max(std::min(IntX(s[BEZIER_SAMPLES - 1]) - l.left, n - 1) + 1, 0);
            to = n;
        }
        for (int c = from; c < to; ++c) m_columns[c] = static_cast<float>(m_columns[c] + push);
    }
    FindRuns(l);
}

void CBezier::Draw(DisplayList& list, const GraphLayout& l, int selBand, int selFilter, int filterOff) {
    Compute(l, selBand, selFilter, filterOff);
    const Argb colour = CurveColour(m_channel);
    for (const CurveRun& r : m_runs) {
        DrawStep step;
        step.kind = Draw::Curve;
        step.colour = colour;
        step.first = static_cast<uint32_t>(list.points.size());
        step.count = static_cast<uint32_t>(r.last - r.first + 1);
        for (int i = r.first; i <= r.last; ++i) {
            const float y = i == r.first ? r.firstY : (i == r.last ? r.lastY : m_columns[i]);
            // Column i is drawn at x = l.left + i, and the end columns use the edge-clamped y from
            // FindRuns.
            list.points.push_back({static_cast<float>(l.left + i), y});
        }
        list.steps.push_back(step);
    }
    if (m_selectionCount > 0) {
        DrawStep step;
        step.kind = Draw::Polygon;
        step.colour = SELECTION_FILL;
        step.first = static_cast<uint32_t>(list.points.size());
        step.count = static_cast<uint32_t>(m_selectionCount);
        list.points.insert(list.points.end(), m_selection, m_selection + m_selectionCount);
        list.steps.push_back(step);
    }
}

int CBezier::HitTestBand(GraphPoint pt, int band) const {
    if (band < 0 || band >= BAND_COUNT) return -1;
    const GraphPoint p = m_bandPoints[band].p[3];
    return InBox(pt, p.x - 8, p.y - 8, p.x + 8, p.y + 8) ? band : -1;
}

int CBezier::HitTestQHandle(GraphPoint pt, int band, int d) const {
    if (band < 0 || band >= BAND_COUNT) return 0;
    const GraphPoint p = m_bandPoints[band].p[3];
    // Each handle box is 18 by 12 px, lying d + 20 to d + 38 px beside the peak.
    if (InBox(pt, p.x - d - 38, p.y - 6, p.x - d - 20, p.y + 6)) return -1;
    if (InBox(pt, p.x + d + 20, p.y - 6, p.x + d + 38, p.y + 6)) return 1;
    return 0;
}

}  // namespace kestra
