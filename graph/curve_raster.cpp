#include "graph/curve_raster.h"

#include <algorithm>
#include <cmath>

namespace kestra {

namespace {

// GDI+'s cardinal spline: each segment a cubic Bezier whose control points
// lie a sixth of the neighbours' distance (tension 0.5 / 3) along them.
constexpr float CONTROL = 0.5f / 3.0f;
// Flattening: one line per this many pixels of the control polygon.
constexpr float FLAT_STEP = 1.5f;
constexpr int MAX_SUBDIVISIONS = 256;

PointF Lerp(PointF a, PointF b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
// hypot of two floats in double precision: exact enough to match hypotf and
// free of the library call, which costs more than the rest of the flattening.
float Length(PointF a, PointF b) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

void CurveRaster::Flatten(const PointF* p, size_t n, std::vector<PointF>& out) {
    if (n == 0) return;
    out.push_back(p[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const PointF p0 = p[i], p3 = p[i + 1];
        const PointF prev = p[i > 0 ? i - 1 : 0], next = p[i + 2 < n ? i + 2 : n - 1];
        const PointF c1{p0.x + (p3.x - prev.x) * CONTROL, p0.y + (p3.y - prev.y) * CONTROL};
        const PointF c2{p3.x - (next.x - p0.x) * CONTROL, p3.y - (next.y - p0.y) * CONTROL};
        const float hull = Length(p0, c1) + Length(c1, c2) + Length(c2, p3);
        const int steps = std::clamp(static_cast<int>(std::ceil(hull / FLAT_STEP)), 1, MAX_SUBDIVISIONS);
        for (int k = 1; k < steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const PointF a = Lerp(p0, c1, t), b = Lerp(c1, c2, t), c = Lerp(c2, p3, t);
            out.push_back(Lerp(Lerp(a, b, t), Lerp(b, c, t), t));
        }
        out.push_back(p3);
    }
}

// Pixel (x, y) is centred on the point (x, y), as GDI+ places pixels by
// default; its coverage is how much of it lies within the pen's half width of
// the segment, approximated by its centre's distance. Only pixels strictly
// within reach of the segment's box are visited: one at the reach itself or
// beyond would be covered by nothing.
void CurveRaster::CoverSegment(PixelView target, PointF a, PointF b) {
    constexpr float reach = PEN_WIDTH / 2 + 0.5f;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - reach)) + 1);
    const int x1 = std::min(target.width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + reach)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - reach)) + 1);
    const int y1 = std::min(target.height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + reach)) - 1);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) - a.y;
        uint8_t* cover = m_cover.data() + static_cast<size_t>(y) * static_cast<size_t>(target.width);
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) - a.x;
            const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
            const float ex = px - t * dx, ey = py - t * dy;
            const float d2 = ex * ex + ey * ey;
            if (d2 >= reach * reach) continue;  // the box's corners: no root taken
            // Rounded half up, as lround for these non-negative values, in
            // double where adding the half is exact.
            const float amount = std::min(reach - std::sqrt(d2), 1.0f) * 255.0f;
            const auto value = static_cast<uint8_t>(static_cast<double>(amount) + 0.5);
            uint8_t& c = cover[x];
            if (c == 0) m_touched.push_back(static_cast<uint32_t>(&c - m_cover.data()));
            c = std::max(c, value);
        }
    }
}

void CurveRaster::Stroke(PixelView target, const PointF* points, size_t count, Argb colour) {
    if (count < 2 || !target.pixels || target.width <= 0 || target.height <= 0) return;
    const size_t area = static_cast<size_t>(target.width) * static_cast<size_t>(target.height);
    if (m_cover.size() < area) m_cover.assign(area, 0);
    m_path.clear();
    Flatten(points, count, m_path);
    for (size_t i = 0; i + 1 < m_path.size(); ++i) CoverSegment(target, m_path[i], m_path[i + 1]);

    for (const uint32_t index : m_touched) {
        const uint32_t alpha = (static_cast<uint32_t>(m_cover[index]) * colour.a + 127) / 255;
        m_cover[index] = 0;
        uint32_t& px = target.pixels[index];
        const auto mix = [alpha](uint32_t dst, uint32_t src) { return (dst * (255 - alpha) + src * alpha + 127) / 255; };
        const uint32_t r = mix((px >> 16) & 0xFF, colour.r), g = mix((px >> 8) & 0xFF, colour.g), b = mix(px & 0xFF, colour.b);
        px = (r << 16) | (g << 8) | b;
    }
    m_touched.clear();
}

void CurveRaster::StrokeCurves(PixelView target, const DisplayList& list) {
    for (const DrawStep& s : list.steps)
        if (s.kind == Draw::Curve) Stroke(target, list.points.data() + s.first, s.count, s.colour);
}

}  // namespace kestra
