// The paint of the response graph as a display list.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graph/response_graph.h"
#include "view/layout.h"

namespace kestra {

namespace {

constexpr Argb BACKGROUND = Rgb(26, 24, 24);
constexpr Argb GRID_SOLID = Rgb(44, 99, 56);
constexpr Argb GRID_DOT = Rgb(59, 70, 53);
constexpr Argb TEXT_DIM = Rgb(153, 153, 153);
constexpr Argb TEXT_LIT = Rgb(240, 240, 240);
constexpr Argb Q_HANDLE = {199, 255, 255, 0};
constexpr Argb Q_HANDLE_DRAGGED = Rgb(255, 0, 0);
constexpr const char* GRAPH_FACE = "\xE9\xBB\x91\xE4\xBD\x93";  // the CJK sans face of every label
constexpr int FW_MEDIUM_WEIGHT = 500;

// A filled rectangle needs only its two corners; no point data is added.
void AddFill(DisplayList& list, const GraphRect& r, Argb colour) {
    DrawStep s;
    s.kind = Draw::FillRect;
    s.colour = colour;
    s.ax = r.left, s.ay = r.top, s.bx = r.right, s.by = r.bottom;
    list.steps.push_back(s);
}

void AddLine(DisplayList& list, PenStyle pen, int x0, int y0, int x1, int y1) {
    DrawStep s;
    s.kind = Draw::Line;
    s.pen = pen;
    // The colour follows the pen, so dotted lines always get the grid-dot colour and solid ones
    // the frame colour.
    s.colour = pen == PenStyle::Dot ? GRID_DOT : GRID_SOLID;
    s.ax = x0, s.ay = y0, s.bx = x1, s.by = y1;
    list.steps.push_back(s);
}

template <typename... Args>
void AddText(DisplayList& list, GraphFont font, Argb colour, int x, int y, const char* format, Args... args) {
    DrawStep s;
    s.kind = Draw::Text;
    s.font = font;
    s.colour = colour;
    s.ax = x, s.ay = y;
    // snprintf cuts a long result to the step's text buffer and still ends it, so a label can be
    // shortened but never overrun.
    std::snprintf(s.text, sizeof s.text, format, args...);
    list.steps.push_back(s);
}

void AddPolygon(DisplayList& list, Argb colour, const GraphPoint* points, int count) {
    DrawStep s;
    s.kind = Draw::Polygon;
    s.colour = colour;
    // Vertices go into the list's shared point pool; the step records where its run starts and how
    // many follow, so with 20 points already stored a 10-point handle gets first 20, count 10.
    s.first = static_cast<uint32_t>(list.points.size());
    s.count = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i)
        list.points.push_back({static_cast<float>(points[i].x), static_cast<float>(points[i].y)});
    list.steps.push_back(s);
}

}  // namespace

void Spectrum::Paint(DisplayList& list, const GraphRect& client, CurveSink* sink) {
    // Indexed by the DPI band, so m_dpiBand must stay within 0..4.
    static constexpr int gridHeights[5] = {12, 12, 14, 16, 18};
    static constexpr int numberHeights[5] = {16, 16, 20, 20, 24};
    m_s.m_clientRect = client;
    list.Clear();
    list.fonts[FONT_DEFAULT] = {"", 0, 0};
    list.fonts[FONT_GRID] = {GRAPH_FACE, gridHeights[m_s.m_dpiBand], FW_MEDIUM_WEIGHT};
    list.fonts[FONT_BAND_NUMBER] = {GRAPH_FACE, numberHeights[m_s.m_dpiBand], FW_MEDIUM_WEIGHT};

    AddFill(list, client, BACKGROUND);
    // Set after the fill so an unusable plot counts only the fill as background, and set again
    // after the grid so the grid counts too.
    list.backgroundSteps = list.steps.size();
    const GraphLayout& l = m_s.m_layout;
    if (!l.Usable()) return;  // too low to plot anything
    DrawGrid(list);
    list.backgroundSteps = list.steps.size();

    // Channels behind the current one, higher channels over lower ones.
    const int overlay = GetOverlayMask();
    const int cur = m_s.m_currentChannel;
    // Ascending order draws higher channels later, over lower ones; the current channel is skipped
    // here and drawn last, over all of them.
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        if (!(overlay & (1 << c)) || c == cur) continue;
        // Each overlay channel rebuilds the shared m_bezier points from its stored values before
        // drawing.
        UpdateChannelBandPoints(c);
        UpdateChannelCrossoverPoints(c);
        m_bezier.SetChannel(c);
        m_bezier.Draw(list, l, SELECT_NONE, SELECT_NONE, m_s.m_allFilterOff[c]);
        if (sink) sink->OnCurve(m_bezier, SELECT_NONE, SELECT_NONE, m_s.m_allFilterOff[c]);
    }

    // BAND_COUNT rebuilds every band of the current channel, undoing what the overlay loop left in
    // m_bezier.
    UpdateBandPoints(BAND_COUNT, false);
    UpdateCrossoverPoints();
    m_bezier.SetChannel(cur);
    m_bezier.Draw(list, l, m_s.m_selBand, m_s.m_selFilter, m_s.m_filterOff);
    if (sink) sink->OnCurve(m_bezier, m_s.m_selBand, m_s.m_selFilter, m_s.m_filterOff);

    // Numbers, handles and readouts come after the curves so they lie on top.
    DrawBandNumbers(list);
    DrawQHandles(list);
    DrawBandInfo(list);
    DrawFilterHandles(list);
}

void Spectrum::DrawGrid(DisplayList& list) const {
    struct Label { const char* text; int hz; int offset; };
    static constexpr Label labels[] = {{"20", 20, 5},     {"50", 50, 5},    {"100", 100, 8}, {"200", 200, 8},
                                       {"500", 500, 8},   {"1K", 1000, 6},  {"2K", 2000, 6}, {"5K", 5000, 5},
                                       {"10K", 10000, 8}, {"20K", 20000, 16}};
    static constexpr int lines[] = {30,   40,   50,   60,   70,   80,   90,   100,  200,
                                    300,  400,  500,  600,  700,  800,  900,  1000, 2000,
                                    3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
    const GraphLayout& l = m_s.m_layout;
    const int p = l.px5dB;
    AddLine(list, PenStyle::Solid, l.left, l.top, l.left, l.bottom);
    AddLine(list, PenStyle::Solid, l.left, l.bottom, l.right, l.bottom);
    // The dotted lines run from 30 Hz to 10 kHz; the 20 Hz and 20 kHz edges are the solid frame
    // lines.
    for (int hz : lines) {
        const int x = XOfFrequency(l, hz);
        AddLine(list, PenStyle::Dot, x, l.bottom, x, l.top);
    }
    for (const Label& label : labels)
        AddText(list, FONT_GRID, TEXT_DIM, XOfFrequency(l, label.hz) - label.offset, l.bottom + 4, "%s", label.text);
    AddLine(list, PenStyle::Solid, l.right, l.bottom, l.right, l.top);

    // The gain labels sit 24 px left of the plot, scaled by the exact DPI rather than the band.
    const int x = l.left - ScaleByDpi(24, m_s.m_dpi);
    static constexpr const char* gains[] = {"+15", "+10", " +5", "0dB", " -5", "-10"};
    // Each step of k is 5 dB up from the bottom at -15 dB: k = 1 gives "-10" at bottom - p, k = 3
    // gives "0dB", k = 6 gives "+15"; the 6 px lift centres the text on its line.
    for (int k = 6; k >= 1; --k) AddText(list, FONT_GRID, TEXT_DIM, x, l.bottom - k * p - 6, "%s", gains[6 - k]);
    AddText(list, FONT_GRID, TEXT_DIM, x, l.bottom - 8, "%s", "-15");
    // Lines at -10 to +10 dB are dotted; the +15 dB line is drawn solid.
    for (int k = 1; k <= 5; ++k) AddLine(list, PenStyle::Dot, l.left, l.bottom - k * p, l.right, l.bottom - k * p);
    AddLine(list, PenStyle::Solid, l.left, l.bottom - 6 * p, l.right, l.bottom - 6 * p);
}

void Spectrum::DrawBandNumbers(DisplayList& list) const {
    for (int b = 0; b < BAND_COUNT; ++b) {
        const GraphPoint at = m_bezier.GetBandLabelPos(b);
        AddText(list, FONT_BAND_NUMBER, b == m_s.m_hoverBand ? TEXT_LIT : TEXT_DIM, at.x, at.y, "%d", b + 1);
    }
}

// GeometryQ holds Q to 0.1..10, so the offset runs from 98 down to -1: Q 1 gives 99 - 10 = 89, Q
// 10 gives -1. A higher Q brings the handles nearer the peak.
static int QHandleOffset(double q) { return 99 - static_cast<int>(std::trunc(10.0 * GeometryQ(q))); }

// A double-headed arrow 18 px wide and 12 px tall, its tips at x and x + 18 on row py.
static void QHandleShape(int x, int py, GraphPoint (&out)[10]) {
    const GraphPoint shape[10] = {{x, py},          {x + 6, py - 6},  {x + 6, py - 3}, {x + 12, py - 3},
                                  {x + 12, py - 6}, {x + 18, py},     {x + 12, py + 6}, {x + 12, py + 3},
                                  {x + 6, py + 3},  {x + 6, py + 6}};
    std::copy(std::begin(shape), std::end(shape), out);
}

void Spectrum::DrawQHandles(DisplayList& list) {
    const int sel = m_s.m_selBand;
    // Handles appear only in parametric mode with a band selected.
    if (sel < 0 || sel >= BAND_COUNT || m_s.m_peqMode != 1) return;
    // The offset is kept in the state as well as used here, so it tracks the Q of the last paint.
    m_s.m_qHandleOffset = QHandleOffset(m_s.m_q[sel]);
    const GraphPoint peak = m_bezier.BandPoints(sel).p[3];
    GraphPoint left[10], right[10];
    // Left handle spans peak.x - 38 - offset to peak.x - 20 - offset and the right one mirrors it;
    // Q 1 puts the left one 109..127 px left of the peak.
    QHandleShape(peak.x - 38 - m_s.m_qHandleOffset, peak.y, left);
    QHandleShape(peak.x + m_s.m_qHandleOffset + 20, peak.y, right);
    // The handle being dragged is red and lies over the other.
    if (m_s.m_dragQSide == -1) {
        AddPolygon(list, Q_HANDLE, right, 10);
        AddPolygon(list, Q_HANDLE_DRAGGED, left, 10);
    } else {
        AddPolygon(list, Q_HANDLE, left, 10);
        AddPolygon(list, m_s.m_dragQSide == 1 ? Q_HANDLE_DRAGGED : Q_HANDLE, right, 10);
    }
}

void Spectrum::DrawBandInfo(DisplayList& list) const {
    const int b = m_s.m_hoverBand;
    if (b < 0 || b >= BAND_COUNT) return;
    const GraphLayout& l = m_s.m_layout;
    const GraphPoint peak = m_bezier.BandPoints(b).p[3];
    int x = peak.x - 50;
    // Keeps the readout inside the plot, allowing about 150 px for the text; when the plot is
    // narrower, the left bound wins.
    if (x < l.left + 2)
        x = l.left + 2;
    else if (x > l.right - 150)
        x = l.right - 150;
    // y grows downward, so a peak below the 0 dB line (a cut) gets its readout 20 px above it, and
    // a boost gets it 20 px below.
    const int y = peak.y > l.zeroDbY ? peak.y - 20 : peak.y + 20;
    AddText(list, FONT_DEFAULT, TEXT_LIT, x, y, "F:%d Q:%.2f G:%.1f", m_s.m_freq[b], m_s.m_q[b], m_s.m_gainDb[b]);
}

void Spectrum::DrawFilterHandles(DisplayList& list) const {
    const GraphLayout& l = m_s.m_layout;
    const int p = l.px5dB;
    int hx = MarkerX(l, m_s.m_hpFreq), lx = MarkerX(l, m_s.m_lpFreq);
    // "H" sits on the -5 dB line and "L" 15 px above the -10 dB line, so they do not overlap.
    AddText(list, FONT_DEFAULT, m_s.m_hoverMarker == 0 ? TEXT_LIT : TEXT_DIM, hx, l.bottom - 2 * p, "%s", "H");
    AddText(list, FONT_DEFAULT, m_s.m_hoverMarker == 1 ? TEXT_LIT : TEXT_DIM, lx, l.bottom - p - 15, "%s", "L");
    // Only the readouts are held inside the plot; the markers above were drawn at their unclamped
    // x.
    const auto hold = [&](int x) { return x < l.left + 2 ? l.left + 2 : std::min(x, l.right - 54); };
    hx = hold(hx);
    lx = hold(lx);
    // Only the hovered marker shows its frequency readout.
    if (m_s.m_hoverMarker == 0) AddText(list, FONT_DEFAULT, TEXT_LIT, hx, l.bottom - 2 * p - 15, "F:%d ", m_s.m_hpFreq);
    if (m_s.m_hoverMarker == 1) AddText(list, FONT_DEFAULT, TEXT_LIT, lx, l.bottom - p, "F:%d ", m_s.m_lpFreq);
}

}  // namespace kestra
