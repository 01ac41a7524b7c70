// Strokes the response graph's curves straight into a 32-bit bitmap's pixels:
// the cardinal spline through the points (tension 0.5, as GDI+'s DrawCurve),
// a 2-pixel pen, anti-aliased by the pixel's distance from the curve, the
// colour blended by its alpha. Wine draws wide pens point by point, so the
// window hands its memory bitmap here instead of to a wide pen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/display_list.h"

namespace kestra {

// Top-down rows of 0x00RRGGBB pixels (a DIB section's BGRX bytes).
struct PixelView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

class CurveRaster {
public:
    static constexpr float PEN_WIDTH = 2.0f;

    // The spline through points[0, count) as line segments, appended to out.
    static void Flatten(const PointF* points, size_t count, std::vector<PointF>& out);

    // One curve, blended once per pixel however many segments pass it.
    void Stroke(PixelView target, const PointF* points, size_t count, Argb colour);

    // Every curve step of a display list, in list order, nothing else.
    void StrokeCurves(PixelView target, const DisplayList& list);

private:
    void CoverSegment(PixelView target, PointF a, PointF b);

    std::vector<PointF> m_path;
    std::vector<uint8_t> m_cover;      // coverage 0..255 of the curve being drawn
    std::vector<uint32_t> m_touched;   // pixels whose coverage is not 0
};

}  // namespace kestra
