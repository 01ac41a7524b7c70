// Hover, grab and drag on the response graph: bands up and down (and sideways
// in parametric mode), the selected band's Q handles, the filter markers.
#include <algorithm>

#include "graph/response_graph.h"

namespace kestra {

// The high-pass box is 10 px wide from MarkerX and 14 px tall from two 5 dB steps above bottom.
// The low-pass box's 14 rows lie just above one step above bottom. High-pass is tested first, and
// a miss returns -1.
int Spectrum::HitTestFilterHandle(GraphPoint pt) const {
    const GraphLayout& l = m_s.m_layout;
    const int p = l.px5dB;
    const int hx = MarkerX(l, m_s.m_hpFreq), lx = MarkerX(l, m_s.m_lpFreq);
    if (pt.x >= hx && pt.x < hx + 10 && pt.y >= l.bottom - 2 * p && pt.y < l.bottom - 2 * p + 14) return 0;
    if (pt.x >= lx && pt.x < lx + 10 && pt.y >= l.bottom - p - 15 && pt.y < l.bottom - p - 1) return 1;
    return -1;
}

void Spectrum::InstallHookIfNeeded() {
    // The flag stays 0 when there is no hook or Install fails, so each later press tries again.
    // RemoveDragHook clears it so the next drag installs anew.
    if (m_s.m_hookInstalled == 0) m_s.m_hookInstalled = m_hook && m_hook->Install(m_s.m_layout) ? 1 : 0;
}

void Spectrum::RemoveDragHook() {
    if (m_hook) m_hook->Remove();
    m_s.m_hookInstalled = 0;
}

void Spectrum::OnLButtonDown(GraphPoint pt) {
    if (!m_s.m_layout.Usable()) return;
    // Only the hovered band is tested, so OnMouseMove must have hovered a band before it can be
    // grabbed. Grabbing it selects it and clears the filter selection.
    m_s.m_dragBand = m_bezier.HitTestBand(pt, m_s.m_hoverBand);
    if (m_s.m_dragBand >= 0) {
        m_s.m_selBand = m_s.m_hoverBand;
        m_s.m_selFilter = SELECT_NONE;
        InstallHookIfNeeded();
    } else if (m_s.m_selBand >= 0) {
        m_s.m_dragQSide = m_bezier.HitTestQHandle(pt, m_s.m_selBand, m_s.m_qHandleOffset);
        if (m_s.m_dragQSide != 0) {
            Invalidate();
            InstallHookIfNeeded();
        }
    }
    // The markers are tested after any band or handle hit, so one press can start a band drag and
    // a marker drag together.
    m_s.m_dragFilter = HitTestFilterHandle(pt);
    if (m_s.m_dragFilter != SELECT_NONE) InstallHookIfNeeded();
}

void Spectrum::OnMouseMove(GraphPoint pt) {
    const GraphLayout& l = m_s.m_layout;
    if (!l.Usable()) return;

    // 1. Band drag.
    const int b = m_s.m_dragBand;
    if (b >= 0 && b < BAND_COUNT) {
        BandShape shape = m_bezier.BandPoints(b);
        const int y = std::clamp(pt.y, l.top, l.bottom);
        shape.p[2].y = shape.p[3].y = shape.p[4].y = y;
        if (pt.y >= l.top && pt.y <= l.bottom)
            m_s.m_gainDb[b] = std::clamp((l.zeroDbY - pt.y) * 5.0 / l.px5dB, -15.0, 15.0);
        // In parametric mode the whole shape slides so its peak sits at the clamped x. The
        // frequency changes only while the pointer is inside the plot horizontally.
        if (m_s.m_peqMode == 1) {
            const int x = std::clamp(pt.x, l.left, l.right);
            const int dx = x - shape.p[3].x;
            for (GraphPoint& p : shape.p) p.x += dx;
            if (pt.x == x) m_s.m_freq[b] = std::clamp(FrequencyOfX(l, x), GRAPH_FREQ_MIN, GRAPH_FREQ_MAX);
        }
        m_bezier.SetBandPoints(shape, b);
        Invalidate();
    }

    // 2. Hover.
    if (m_s.m_dragFilter == SELECT_NONE) TrackBandHover(pt);

    // 3. Q drag: offsets 0..99 from the handle's resting place give Q 10.0..0.1.
    const int sel = m_s.m_selBand;
    if (m_s.m_dragQSide != 0 && m_s.m_peqMode == 1 && sel >= 0 && sel < BAND_COUNT) {
        const int px = m_bezier.BandPoints(sel).p[3].x;
        int offset;
        if (m_s.m_dragQSide == 1) {
            const int a = px + 20;
            // The offset counts pixels past the anchor: 0 before it, 99 from 99 px on. Offset 50
            // gives Q 5.0, and the offset becomes the d that HitTestQHandle uses.
            offset = pt.x >= a + 100 ? 99 : (pt.x >= a ? pt.x - a : 0);
        } else {
            const int a = px - 38;
            offset = pt.x <= a - 100 ? 99 : (pt.x <= a ? a - pt.x : 0);
        }
        m_s.m_qHandleOffset = offset;
        m_s.m_q[sel] = (100 - offset) / 10.0;
        UpdateSelectedBandWidth(sel);
        Invalidate();
    }

    // 4. Markers.
    if (m_s.m_dragBand == SELECT_NONE) TrackFilterHandle(pt);
}

void Spectrum::TrackBandHover(GraphPoint pt) {
    // The lowest-numbered band whose box holds the point wins. When no box holds it, the hover
    // stays as it was.
    for (int b = 0; b < BAND_COUNT; ++b) {
        if (m_bezier.HitTestBand(pt, b) == b) {
            m_s.m_hoverBand = b;
            m_s.m_hoverMarker = SELECT_NONE;
            Invalidate();
            return;
        }
    }
}

void Spectrum::TrackFilterHandle(GraphPoint pt) {
    const int hit = HitTestFilterHandle(pt);
    if (m_s.m_dragFilter != 1 && hit == 0) {
        m_s.m_hoverMarker = 0;
        m_s.m_hoverBand = SELECT_NONE;
        Invalidate();
    }
    if (m_s.m_dragFilter != 0 && hit == 1) {
        m_s.m_hoverMarker = 1;
        m_s.m_hoverBand = SELECT_NONE;
        Invalidate();
    }
    const int f = m_s.m_dragFilter;
    if (f != 0 && f != 1) return;
    const GraphLayout& l = m_s.m_layout;
    // Pointer positions at or beyond the plot's edges give the ends of the frequency range.
    const int hz = pt.x <= l.left ? GRAPH_FREQ_MIN : (pt.x >= l.right ? GRAPH_FREQ_MAX : FrequencyOfX(l, pt.x));
    (f == 0 ? m_s.m_hpFreq : m_s.m_lpFreq) = std::clamp(hz, GRAPH_FREQ_MIN, GRAPH_FREQ_MAX);
    UpdateCrossoverPoints();
    SelectFilterHandle(f, false);
    Invalidate();
}

void Spectrum::UpdateSelectedBandWidth(int band) {
    if (band < 0 || band >= BAND_COUNT) return;
    BandShape shape = m_bezier.BandPoints(band);
    // Only the x positions change, around the unchanged peak x; the gain's y stays.
    SetBandShapeWidth(shape, shape.p[3].x, m_s.m_q[band]);
    m_bezier.SetBandPoints(shape, band);
}

void Spectrum::OnLButtonUp(GraphPoint) {
    m_s.m_dragBand = SELECT_NONE;
    if (m_s.m_dragQSide != 0) {
        m_s.m_dragQSide = 0;
        Invalidate();  // the dragged handle turns yellow again
    }
    m_s.m_dragFilter = SELECT_NONE;
    RemoveDragHook();
}

}  // namespace kestra
