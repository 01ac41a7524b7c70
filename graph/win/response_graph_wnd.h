// CSpectrum: the response graph control (a static with SS_NOTIFY, 1233 in the
// main window). It is the graph's values and decisions (Spectrum) on a
// window: it feeds them the mouse and runs each paint's display list with GDI
// (fills, lines, texts), GDI+ (the alpha polygons, filled into the bitmap's
// pixels) and CurveRaster (the curves' splines, stroked into the bitmap's
// pixels) into a 32-bit memory bitmap that one BitBlt puts on screen.
//
// A drag repaints many times a second, so the memory bitmap, its DC, the
// fonts and the pens live from one paint to the next, and the background
// with its grid is drawn once per size and DPI and copied in afterwards.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/controls.h"
#include "framework/msgmap.h"
#include "graph/curve_raster.h"
#include "graph/response_graph.h"

namespace kestra {

class CSpectrum : public CStatic, public Spectrum {
public:
    explicit CSpectrum(Model& model, std::recursive_mutex* mutex = nullptr);
    ~CSpectrum() override;

    Spectrum& Core() { return *this; }
    const Spectrum& Core() const { return *this; }
    // The window's invalidation; the graph's own (no argument, through
    // Spectrum or GraphView) asks for a repaint the same way.
    void Invalidate(BOOL erase = TRUE) { CStatic::Invalidate(erase); }

    // Sees every display list the control runs (tests).
    void SetPaintRecorder(std::function<void(const DisplayList&)> recorder) { m_recorder = std::move(recorder); }
    int PaintCount() const { return m_paints; }
    // Strokes the curves with a GDI+ pen instead (the pixel comparison's
    // reference).
    void StrokeCurvesWithGdiplus(bool on) { m_gdiplusCurves = on; }
    // Fills the polygons through GDI+ on the memory DC instead of on the
    // bitmap's pixels (the pixel comparison's reference).
    void FillPolygonsOnDc(bool on) { m_polygonsOnDc = on; }

    // Lets go of the kept bitmap, fonts and background: the next paint draws
    // everything afresh (tests compare it with a repaint from what was kept).
    void DropKeptBitmap() { ReleaseCanvas(); }

    // Hands the window's client rectangle to the core.
    GraphRect ClientRect() const;

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    // A control that goes away mid-drag lets go of its hook.
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    struct Hook : DragHook {
        CSpectrum* owner = nullptr;
        bool Install(const GraphLayout& plot) override;
        void Remove() override;
    };

    // The memory bitmap: a top-down 32-bit DIB section selected into a
    // memory DC, made again when the control's size changes.
    struct Canvas {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ oldBitmap = nullptr;
        HGDIOBJ defaultFont = nullptr;
        uint32_t* bits = nullptr;
        int width = 0, height = 0;
        PixelView Pixels() const { return {bits, width, height}; }
    };
    // A font as a list names it, kept beyond the list's own strings.
    struct FontKey {
        std::string face;
        int height = -1, weight = 0;
        bool Matches(const FontSpec& spec) const;
        void Take(const FontSpec& spec);
    };
    // The pixels of a list's background steps, and what they were drawn from.
    struct Background {
        std::vector<DrawStep> steps;
        FontKey fonts[GRAPH_FONT_COUNT];
        std::vector<uint32_t> pixels;
    };

    bool PrepareCanvas(HDC screen, int width, int height);
    void ReleaseCanvas();
    bool SameBackground(const DisplayList& list) const;
    HFONT Font(const DisplayList& list, GraphFont font);
    HPEN Pen(PenStyle style, Argb colour);
    void Run(const DisplayList& list, size_t from, size_t to);

    Hook m_hook;
    DisplayList m_list;
    std::function<void(const DisplayList&)> m_recorder;
    int m_paints = 0;
    CurveRaster m_raster;
    bool m_gdiplusCurves = false;
    bool m_polygonsOnDc = false;
    Canvas m_canvas;
    Background m_background;
    HFONT m_fonts[GRAPH_FONT_COUNT] = {};
    FontKey m_fontKeys[GRAPH_FONT_COUNT];
    HPEN m_pens[2] = {};
    Argb m_penColours[2];
};

}  // namespace kestra
