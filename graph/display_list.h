// One paint of the response graph as a list of drawing steps with their
// colours, pens, fonts and positions. The window runs the list with GDI and
// GDI+; tests, the dump tool and the benchmark read it. The lists are kept
// between paints, so a repaint allocates nothing once they have grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestra {

struct Argb {
    uint8_t a = 255, r = 0, g = 0, b = 0;
    bool operator==(const Argb&) const = default;
};
constexpr Argb Rgb(uint8_t r, uint8_t g, uint8_t b) { return {255, r, g, b}; }

struct PointF {
    float x = 0;
    float y = 0;
};

enum class PenStyle : uint8_t { Solid, Dot };

// The graph's fonts; a height of 0 means the device context's default font.
enum GraphFont : uint8_t { FONT_DEFAULT = 0, FONT_GRID = 1, FONT_BAND_NUMBER = 2, GRAPH_FONT_COUNT = 3 };
struct FontSpec {
    const char* face = "";  // UTF-8
    int height = 0;
    int weight = 0;
};

enum class Draw : uint8_t {
    FillRect,  // GDI: a..b the rectangle, colour
    Line,      // GDI pen of width 0: a to b
    Text,      // GDI, transparent background: top-left a, font, colour
    Curve,     // GDI+ cardinal spline through points[first, first + count), pen width 2.0
    Polygon,   // GDI+ fill, alternate mode, alpha colour
};

struct DrawStep {
    Draw kind = Draw::FillRect;
    PenStyle pen = PenStyle::Solid;
    GraphFont font = FONT_DEFAULT;
    Argb colour;
    int ax = 0, ay = 0, bx = 0, by = 0;
    uint32_t first = 0, count = 0;  // points (Curve, Polygon)
    char text[48] = {};
    bool operator==(const DrawStep&) const = default;
};

struct DisplayList {
    std::vector<DrawStep> steps;
    std::vector<PointF> points;
    FontSpec fonts[GRAPH_FONT_COUNT];
    // steps[0, backgroundSteps) are the background and the grid, which follow
    // from the client size and the DPI band alone: a window may keep their
    // pixels and paint only the rest while they stay the same.
    size_t backgroundSteps = 0;

    void Clear() {
        steps.clear();
        points.clear();
        backgroundSteps = 0;
    }
};

}  // namespace kestra
