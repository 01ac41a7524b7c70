// Where things lie on the response graph: the plot inside the control, the
// logarithmic frequency axis and the gain axis, and the control points of
// every band and filter curve. Widths and depths are fixed pixel counts at
// every DPI; only the pixels per decade grow with the DPI band.
#pragma once

namespace kestra {

struct GraphRect;

struct GraphPoint {
    int x = 0;
    int y = 0;
    bool operator==(const GraphPoint&) const = default;
};

struct GraphLayout {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int px5dB = 0;  // pixels per 5 dB; 0 when the control is too low to plot
    int zeroDbY = 0;
    int span = 0;
    int pixelsPerDecade = 0;
    bool Usable() const { return px5dB > 0; }
};

int PixelsPerDecade(int dpiBand);
GraphLayout ComputeLayout(const GraphRect& client, int dpiBand);

// x of a frequency: 20 Hz on left, 20000 Hz on right. A frequency of 0 or
// below has no logarithm and lies where 20 Hz does.
int XOfFrequency(const GraphLayout& l, double hz);
// The frequency under x, 20 at left and 20000 at right (not held to them).
int FrequencyOfX(const GraphLayout& l, int x);
int YOfGain(const GraphLayout& l, double db);

// The Q the curves and handles are drawn with: held to 0.1..10, a NaN as the
// reset value, so a stored Q of 0 or 1e9 still gives finite points.
double GeometryQ(double q);

constexpr int BAND_SHAPE_POINTS = 7;
constexpr int FILTER_SHAPE_POINTS = 4;

// Seven points: left foot, left control, left shoulder, peak, right
// shoulder, right control, right foot.
struct BandShape {
    GraphPoint p[BAND_SHAPE_POINTS];
};
struct FilterShape {
    GraphPoint p[FILTER_SHAPE_POINTS];
};

BandShape ComputeBandShape(const GraphLayout& l, int hz, double q, double gainDb);
// The x of a band's seven points for its Q around peak x px; y unchanged.
void SetBandShapeWidth(BandShape& shape, int px, double q);
FilterShape ComputeHighPassShape(const GraphLayout& l, int hz, int type, int slopeDb);
FilterShape ComputeLowPassShape(const GraphLayout& l, int hz, int type, int slopeDb);

// The left edge of an "H" or "L" marker and of its hit box.
int MarkerX(const GraphLayout& l, int hz);

}  // namespace kestra
