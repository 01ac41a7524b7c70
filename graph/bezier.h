// CBezier: the point store and curve renderer of the response graph. It holds
// one channel's 31 band shapes and two filter shapes, samples each Bézier
// segment, adds every band's and filter's distance from the 0 dB line into
// one value per pixel column of the plot, splits the columns into runs inside
// the plot and outlines the selected band or filter. Drawing appends the
// runs as splines and the outline as a filled polygon to a display list.
#pragma once

#include <vector>

#include "graph/display_list.h"
#include "graph/geometry.h"
#include "model/model.h"

namespace kestra {

constexpr int BEZIER_SAMPLES = 39;
constexpr int BAND_SELECTION_POINTS = 2 * BEZIER_SAMPLES;
constexpr int FILTER_SELECTION_POINTS = BEZIER_SAMPLES + 2;

// Each channel's curve colour; a channel outside 0..15 is red.
extern const Argb CURVE_COLOURS[CHANNEL_COUNT];
Argb CurveColour(int channel);
constexpr Argb SELECTION_FILL{128, 69, 41, 22};

// Columns first..last (indexes into the column array) drawn as one spline;
// its end columns are drawn at firstY and lastY (held to the plot).
struct CurveRun {
    int first = 0;
    int last = 0;
    float firstY = 0;
    float lastY = 0;
};

class CBezier {
public:
    void SetBandPoints(const BandShape& shape, int band);
    const BandShape& BandPoints(int band) const { return m_bandPoints[band]; }
    // A filter without points (never computed for the channel) adds nothing.
    void SetFilterPoints(const FilterShape* highPass, const FilterShape* lowPass);
    const FilterShape* HighPassPoints() const { return m_hasHighPass ? &m_hpfPoints : nullptr; }
    const FilterShape* LowPassPoints() const { return m_hasLowPass ? &m_lpfPoints : nullptr; }
    void SetChannel(int channel) { m_channel = channel; }
    int Channel() const { return m_channel; }

    GraphPoint GetBandLabelPos(int band) const;
    // The point at t of the Bézier curve of degree n over points[0..n].
    static PointF Evaluate(int n, const GraphPoint* points, double t);

    // Sums the stored shapes into the columns of the plot, finds the runs and
    // the outline of selBand (0..30) or selFilter (0 high-pass, 1 low-pass).
    void Compute(const GraphLayout& l, int selBand, int selFilter, int filterOff);
    // Compute, then the runs in the channel's colour and the outline's fill.
    void Draw(DisplayList& list, const GraphLayout& l, int selBand, int selFilter, int filterOff);

    const std::vector<float>& Columns() const { return m_columns; }
    const std::vector<CurveRun>& Runs() const { return m_runs; }
    // The filled outline of the last Compute, empty when nothing is selected.
    const PointF* Selection() const { return m_selection; }
    int SelectionCount() const { return m_selectionCount; }

    // Hit boxes include their left and top edges, not their right and bottom.
    int HitTestBand(GraphPoint pt, int band) const;
    // -1 left handle, 1 right handle, 0 neither; d is the handles' offset.
    int HitTestQHandle(GraphPoint pt, int band, int d) const;

private:
    void SampleSegment(const GraphPoint* points, PointF (&s)[BEZIER_SAMPLES]) const;
    void AddSegment(const GraphLayout& l, const PointF (&s)[BEZIER_SAMPLES], bool startsAtPeak);
    void FindRuns(const GraphLayout& l);

    BandShape m_bandPoints[BAND_COUNT];
    FilterShape m_hpfPoints;
    FilterShape m_lpfPoints;
    bool m_hasHighPass = false;
    bool m_hasLowPass = false;
    int m_channel = 0;

    std::vector<float> m_columns;
    std::vector<CurveRun> m_runs;
    PointF m_selection[BAND_SELECTION_POINTS];
    int m_selectionCount = 0;
};

}  // namespace kestra
