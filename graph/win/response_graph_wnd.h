// CSpectrum: the response graph control (a static with SS_NOTIFY, 1233 in the
// main window). It is the graph's values and decisions (Spectrum) on a
// window: it feeds them the mouse and runs each paint's display list with GDI
// (fills, lines, texts), GDI+ (the alpha polygons) and CurveRaster (the
// curves' splines, stroked into the bitmap's pixels) into a 32-bit memory
// bitmap that one BitBlt puts on screen.
#pragma once

#include <functional>
#include <mutex>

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

    void Run(HDC dc, const DisplayList& list, PixelView pixels);

    Hook m_hook;
    DisplayList m_list;
    std::function<void(const DisplayList&)> m_recorder;
    int m_paints = 0;
    CurveRaster m_raster;
    bool m_gdiplusCurves = false;
};

}  // namespace kestra
