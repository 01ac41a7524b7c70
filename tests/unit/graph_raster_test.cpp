/*
 * Checks the software rasteriser that strokes the graph's curves into a 32-bit pixel buffer. It
 * covers the coverage a 2-pixel pen gives each row, blending each pixel once where a path overlaps
 * itself, and clipping to the bitmap. It also checks the spline flattening that feeds the strokes.
 * For a fully painted display list, every lit pixel must lie within three pixels of a flattened
 * curve. Pixels start in the background colour, and the lit amount is read from the green channel.
 */
#include <doctest/doctest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "graph/curve_raster.h"
#include "graph_fixture.h"

using namespace kestra;

namespace {

// The same colour as the Rgb(26, 24, 24) fill the grid test expects first, since 0x1A is 26 and
// 0x18 is 24.
constexpr uint32_t BACK = 0x1A1818;  // the graph's background

// A row-major pixel buffer filled with BACK; View hands the raster its data pointer and size.
struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, BACK) {}
    PixelView View() { return {pixels.data(), width, height}; }
    // The index y × width + x is computed in size_t so the product cannot overflow int.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// How far a pixel went from the background towards white (0..255).
int Lit(uint32_t px) { return static_cast<int>((px >> 8) & 0xFF) - 0x18; }

}  // namespace

TEST_CASE("a 2-pixel pen's rows across a level curve, by the curve's height") {
    // White on the background; green channel 0x18 -> 0xFF, so full is 231.
    const struct {
        float y;
        int rows[5];  // lit amount of rows 8..12 at x = 20
    } cases[] = {
        {10.0f, {0, 116, 231, 116, 0}},  // centred on a pixel: one full, two half
        {10.5f, {0, 0, 231, 231, 0}},    // between two pixels: both full
        {9.75f, {0, 173, 231, 58, 0}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.y);
        Canvas canvas(40, 20);
        const PointF curve[] = {{2, c.y}, {12, c.y}, {22, c.y}, {35, c.y}};
        CurveRaster raster;
        raster.Stroke(canvas.View(), curve, 4, Rgb(255, 255, 255));
        for (int r = 0; r < 5; ++r) {
            CAPTURE(r + 8);
            CHECK(std::abs(Lit(canvas.At(20, r + 8)) - c.rows[r]) <= 2);
        }
    }
}

// thereAndBack retraces x 10..29, yet must leave exactly the pixels of one pass. Alpha 128 white
// gives about half of 231, which is 116 at the line's middle. Row 0 is more than a pen's width
// from y 5 and stays BACK.
TEST_CASE("a curve is blended once per pixel, however often it passes, and clipped to the bitmap") {
    const PointF there[] = {{-10, 5}, {30, 5}};
    const PointF thereAndBack[] = {{-10, 5}, {30, 5}, {10, 5}, {29, 5}};
    const Argb half{128, 255, 255, 255};
    Canvas once(24, 12), twice(24, 12);
    CurveRaster raster;
    raster.Stroke(once.View(), there, 2, half);
    raster.Stroke(twice.View(), thereAndBack, 4, half);
    CHECK(once.pixels == twice.pixels);
    CHECK(std::abs(Lit(once.At(12, 5)) - 116) <= 2);
    CHECK(once.At(0, 0) == BACK);
    // Off the bitmap entirely: nothing drawn, nothing written out of bounds.
    const PointF outside[] = {{-50, -50}, {-20, -40}, {100, -9}};
    raster.Stroke(once.View(), outside, 3, Rgb(255, 0, 0));
    CHECK(once.pixels == twice.pixels);
}

// Flatten must reproduce every input point exactly, compared with ==. It must keep the collinear
// run from (10, 5) to (20, 10) on y = x / 2, and cut the 45-pixel jump from (30, 15) to (31, 60)
// into short lines.
TEST_CASE("the spline runs through every point and keeps a straight run straight") {
    const PointF points[] = {{0, 0}, {10, 5}, {20, 10}, {30, 15}, {31, 60}};
    std::vector<PointF> flat;
    CurveRaster::Flatten(points, 5, flat);
    size_t found = 0;
    for (const PointF& p : points)
        for (const PointF& f : flat)
            if (f.x == p.x && f.y == p.y) {
                ++found;
                break;
            }
    CHECK(found == 5);
    for (const PointF& f : flat)
        if (f.x >= 10 && f.x <= 20) CHECK(std::abs(f.y - f.x / 2) < 1e-3f);  // between collinear neighbours
    // The steep last step is cut into lines no longer than a couple of pixels.
    for (size_t i = 1; i < flat.size(); ++i) CHECK(std::hypot(flat[i].x - flat[i - 1].x, flat[i].y - flat[i - 1].y) < 2.5f);
}

// For each size the test paints a busy graph and strokes its Curve steps with StrokeCurves. It
// then rebuilds the same curves with Flatten from the list's own points. Each flattened point
// inside the bitmap must be lit, and every lit pixel must lie in a 7 by 7 square around some
// flattened point.
TEST_CASE("a busy graph's curves land where its display list puts them, and nowhere else") {
    for (const auto& [w, h, dpi] : {std::tuple{1100, 150, 96}, std::tuple{1900, 300, 192}}) {
        CAPTURE(dpi);
        GraphFixture f(w, h, dpi);
        for (int c = 0; c < CHANNEL_COUNT; ++c) {
            // The modulo gives 0..60, so raw gains run 120..180, that is +3 to -3 dB, varied by
            // band and channel.
            for (int b = 0; b < BAND_COUNT; ++b) f.m->eqGain[c][b] = 150 + ((b * 7 + c * 13) % 61) - 30;
            // Slope codes c % 8 never reach 8, the code that switches a filter off.
            f.m->hpfFreq[c] = 40 + 10 * c, f.m->hpfSlope[c] = c % 8;
        }
        f.m->overlayMask = 0xFFFF;
        f.Refresh();
        const DisplayList& list = f.Paint();
        Canvas canvas(w, h);
        CurveRaster raster;
        raster.StrokeCurves(canvas.View(), list);

        // Pixels within the pen of a flattened curve, from the list itself.
        std::vector<uint8_t> near(canvas.pixels.size(), 0);
        int curves = 0;
        std::vector<PointF> flat;
        for (const DrawStep& s : list.steps) {
            if (s.kind != Draw::Curve) continue;
            ++curves;
            flat.clear();
            CurveRaster::Flatten(list.points.data() + s.first, s.count, flat);
            for (const PointF& p : flat) {
                const int cx = static_cast<int>(std::lround(p.x)), cy = static_cast<int>(std::lround(p.y));
                if (cx >= 0 && cx < w && cy >= 0 && cy < h) CHECK(canvas.At(cx, cy) != BACK);
                for (int y = cy - 3; y <= cy + 3; ++y)
                    for (int x = cx - 3; x <= cx + 3; ++x)
                        if (x >= 0 && x < w && y >= 0 && y < h) near[static_cast<size_t>(y) * w + x] = 1;
            }
        }
        // With all 16 overlay bits set, the list must hold at least 16 curves.
        CHECK(curves >= 16);
        size_t stray = 0;
        for (size_t i = 0; i < near.size(); ++i) stray += !near[i] && canvas.pixels[i] != BACK;
        CHECK(stray == 0);
    }
}
