// The summed response of a channel: the column values, the runs inside the
// plot and the selection outline, as the paint computes them.
#include <doctest/doctest.h>

#include <vector>

#include "graph_fixture.h"

namespace kestra {

namespace {

// Copies what one OnCurve call exposes, so the curve can be checked after the paint has returned.
struct Curve {
    int channel = 0;
    std::vector<float> columns;
    std::vector<CurveRun> runs;
    std::vector<PointF> selection;
    bool hasHighPass = false;
};

// Keeps curves in paint order; the current channel's curve comes last, which PaintCurrent relies
// on.
struct Recorder : CurveSink {
    std::vector<Curve> curves;
    void OnCurve(const CBezier& b, int, int, int) override {
        curves.push_back({b.Channel(), b.Columns(), b.Runs(),
                          {b.Selection(), b.Selection() + b.SelectionCount()}, b.HighPassPoints() != nullptr});
    }
};

Curve PaintCurrent(GraphFixture& f) {
    Recorder r;
    f.Paint(&r);
    // Stops the case if the paint reported no curve, since back() on an empty vector is undefined.
    REQUIRE(!r.curves.empty());
    return r.curves.back();
}

}  // namespace

TEST_CASE("Evaluate: the Bezier point at t") {
    const GraphPoint p[] = {{0, 0}, {0, 0}, {10, 10}, {10, 10}};
    // With the first argument 3, the four points act as a cubic: at t 0.5 the weights 1/8, 3/8,
    // 3/8, 1/8 give 3/8·10 + 1/8·10 = 5 on both axes.
    const PointF mid = CBezier::Evaluate(3, p, 0.5);
    CHECK(mid.x == 5.0f);
    CHECK(mid.y == 5.0f);
    const GraphPoint q[] = {{530, 69}, {623, 69}, {613, 57}, {623, 57}};
    CHECK(CBezier::Evaluate(3, q, 0.0).x == 530.0f);
    // With 1, only the first two points count, linearly: 530 + 0.25 × (623 − 530) = 553.25.
    CHECK(CBezier::Evaluate(1, q, 0.25).x == doctest::Approx(553.25));
}

TEST_CASE("columns of a flat channel and of one boosted band") {
    GraphFixture f;
    f.Refresh();
    // The default fixture has 955 columns, with the plot's left at x 83. Flat reads y 69, midway
    // between the top edge 12 and the bottom 126 that the later cases show.
    Curve flat = PaintCurrent(f);
    REQUIRE(flat.columns.size() == 955);
    REQUIRE(flat.runs.size() == 1);
    CHECK(flat.runs[0].first == 0);
    CHECK(flat.runs[0].last == 954);
    for (float y : flat.columns) CHECK(y == 69.0f);

    f.Band(17, 1000, 4.32, 120).Refresh();
    const Curve band = PaintCurrent(f);
    const int left = 83;
    // Columns are indexed from the plot's left, so x 623 is column 540. Band 17 at 1000 Hz and raw
    // 120 peaks there at 57 and is back at 69 by x 529 and x 716.
    CHECK(band.columns[623 - left] == 57.0f);
    CHECK(band.columns[593 - left] == doctest::Approx(65.887).epsilon(1e-5));
    CHECK(band.columns[653 - left] == doctest::Approx(66.026).epsilon(1e-5));
    CHECK(band.columns[529 - left] == 69.0f);
    CHECK(band.columns[716 - left] == 69.0f);
    CHECK(band.runs.size() == 1);
}

TEST_CASE("two bands at one frequency sum above the plot: the curve is cut on the top edge") {
    GraphFixture f;
    f.Band(16, 1000, 4.32, 50).Band(17, 1000, 4.32, 50).Refresh();
    const Curve c = PaintCurrent(f);
    const int left = 83;
    // Both bands together reach -7, above the top edge 12, so the curve splits into a run ending
    // at x 615 and one starting at x 630, each meeting the top at y 12.
    CHECK(c.columns[623 - left] == -7.0f);
    REQUIRE(c.runs.size() == 2);
    CHECK(c.runs[0].first == 0);
    CHECK(c.runs[0].last + left == 615);
    CHECK(c.runs[0].lastY == 12.0f);
    CHECK(c.runs[1].first + left == 630);
    CHECK(c.runs[1].firstY == 12.0f);
    CHECK(c.runs[1].last == 954);
}

TEST_CASE("a high-pass pushes the columns left of its curve just below the plot") {
    // A wider fixture: 1771 columns from x 75, flat at 144, midway between the top 12 and the
    // bottom 276.
    GraphFixture f(1900, 300, 192);
    f.HighPass(1000, FILTER_BUTTERWORTH, 3).Refresh();
    const Curve c = PaintCurrent(f);
    REQUIRE(c.columns.size() == 1771);
    // Left of the curve the columns sit at about 276.01, just below the bottom, so the one run
    // only starts at x 988, on the bottom edge.
    for (int x = 75; x <= 122; ++x) CHECK(c.columns[x - 75] == doctest::Approx(276.01));
    REQUIRE(c.runs.size() == 1);
    CHECK(c.runs[0].first + 75 == 988);
    CHECK(c.runs[0].firstY == 276.0f);
    CHECK(c.runs[0].last + 75 == 1845);

    f.HighPass(1000, FILTER_BUTTERWORTH, SLOPE_OFF).Refresh();
    const Curve off = PaintCurrent(f);
    REQUIRE(off.runs.size() == 1);
    // With the slope off, the filter adds nothing: one run spans all 1771 columns at 144.
    CHECK(off.runs[0].last - off.runs[0].first + 1 == 1771);
    for (float y : off.columns) CHECK(y == 144.0f);
}

TEST_CASE("a low-pass far left pushes every column without leaving the array") {
    GraphFixture f;
    f.LowPass(20, FILTER_BUTTERWORTH, 7).Refresh();
    const Curve c = PaintCurrent(f);
    REQUIRE(c.columns.size() == 955);
    // Right of the low-pass's curve, even the last column lies below the plot.
    CHECK(c.columns.back() > 126.0f);
    // Each run must end inside the 955 columns, even though every column is pushed below the plot.
    for (const CurveRun& r : c.runs) CHECK(r.last < 955);
}

TEST_CASE("a filter outside the range keeps its channel's last points, never another channel's") {
    GraphFixture f;
    // Bit 1 shows CH2 behind the current CH1.
    f.m->overlayMask = 0x0002;
    f.m->hpfFreq[1] = 1000, f.m->hpfSlope[1] = 3;  // CH2's high-pass at 1000 Hz
    f.HighPass(5, FILTER_BUTTERWORTH, 3).Refresh();  // CH1's at 5 Hz: no points yet
    Recorder r;
    f.Paint(&r);
    REQUIRE(r.curves.size() == 2);
    CHECK(r.curves[0].channel == 1);
    CHECK(r.curves[0].hasHighPass);
    CHECK(r.curves[1].channel == 0);
    CHECK_FALSE(r.curves[1].hasHighPass);  // adds nothing
    for (float y : r.curves[1].columns) CHECK(y == 69.0f);

    // Once drawn in range, a later frequency outside it keeps those points.
    f.HighPass(100, FILTER_BUTTERWORTH, 3).Refresh();
    const Curve at100 = PaintCurrent(f);
    f.HighPass(30000, FILTER_BUTTERWORTH, 3).Refresh();
    const Curve kept = PaintCurrent(f);
    // 30000 Hz lies outside the range, so the columns still match those drawn for 100 Hz.
    CHECK(kept.columns == at100.columns);
}

TEST_CASE("selection outlines: a band held to the plot, a filter closed along the plot's side") {
    GraphFixture f;
    f.Band(30, 20000, 4.32, 100).Refresh();
    f.graph.SelectBand(30);
    const Curve band = PaintCurrent(f);
    // The plot's last column is x 83 + 954 = 1037. Band 30 peaks there at point 39 of 78, and the
    // points past the plot are held at x 1037 on the flat y 69.
    REQUIRE(band.selection.size() == 78);
    CHECK(band.selection[0].x == 944.0f);
    CHECK(band.selection[39].x == 1037.0f);  // the peak
    CHECK(band.selection[77].x == 1037.0f);  // beyond the plot: held to right
    CHECK(band.selection[77].y == 69.0f);

    f.HighPass(1000, FILTER_LINKWITZ_RILEY, 1).Refresh();
    f.graph.SelectFilterHandle(0, false);
    const Curve hp = PaintCurrent(f);
    // The high-pass outline starts at the plot's bottom-left (83, 126), reaches (83, 69) at point
    // 39 and closes on y 126 at point 40.
    REQUIRE(hp.selection.size() == 41);
    CHECK(hp.selection[0].x == 83.0f);
    CHECK(hp.selection[0].y == 126.0f);
    CHECK(hp.selection[39].x == 83.0f);
    CHECK(hp.selection[39].y == 69.0f);
    CHECK(hp.selection[40].y == 126.0f);

    // A selected filter that is off outlines nothing.
    f.HighPass(1000, FILTER_LINKWITZ_RILEY, SLOPE_OFF).Refresh();
    f.graph.SelectFilterHandle(0, false);
    CHECK(PaintCurrent(f).selection.empty());
}

TEST_CASE("overlays: chosen channels behind the current one in their colours; the current one's bit adds nothing") {
    GraphFixture f;
    // Bits 0, 2 and 15 select CH1 (current), CH3 and CH16.
    f.m->overlayMask = 0x8005;  // CH1 (current), CH3, CH16
    f.Refresh();
    Recorder r;
    const DisplayList& list = f.Paint(&r);
    // Three curves, not four: the overlays come in channel order, CH3 then CH16, with the current
    // CH1 last, and its own bit adds no second curve.
    REQUIRE(r.curves.size() == 3);
    CHECK(r.curves[0].channel == 2);
    CHECK(r.curves[1].channel == 15);
    CHECK(r.curves[2].channel == 0);
    std::vector<Argb> colours;
    for (const DrawStep& s : list.steps)
        if (s.kind == Draw::Curve) colours.push_back(s.colour);
    // Curve colours are compared in draw order, so each of CH3, CH16 and CH1 must get its own
    // colour.
    CHECK(colours == std::vector<Argb>{Rgb(231, 0, 18), Rgb(148, 142, 255), Rgb(207, 196, 1)});

    // Selecting CH3 puts CH1 behind it.
    f.m->currentChannel = 2;
    f.Refresh();
    r.curves.clear();
    f.Paint(&r);
    REQUIRE(r.curves.size() == 3);
    CHECK(r.curves[0].channel == 0);
    CHECK(r.curves[2].channel == 2);
    CHECK(CurveColour(16) == Rgb(255, 0, 0));
}

}  // namespace kestra
