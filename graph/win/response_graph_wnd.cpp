/*
 * Puts the graph core (Spectrum) on a static control: mouse messages are handed to the core, and
 * each WM_PAINT lets Paint fill m_list, runs its steps into a kept 32-bit DIB section and puts
 * that on screen with one BitBlt. The list's first backgroundSteps steps are drawn only when they
 * change, and their pixels are kept in m_background; while those steps and the fonts stay equal,
 * later paints copy the pixels back and run only the rest. Run mixes GDI on the memory DC, GDI+ on
 * the DC or on the DIB's pixels, and CurveRaster writing the pixels, finishing one before another
 * touches the bitmap. ReleaseCanvas drops the bitmap, cache, fonts and pens together, so the next
 * paint rebuilds all of them.
 */
#include "graph/win/response_graph_wnd.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graph/win/drag_hook.h"

namespace kestra {

namespace {

// GDI colour: the alpha channel is dropped.
COLORREF ToColorRef(Argb c) { return RGB(c.r, c.g, c.b); }
// The GDI+ colour keeps alpha, which the polygon fills blend with.
Gdiplus::Color ToColor(Argb c) { return Gdiplus::Color(c.a, c.r, c.g, c.b); }

// The first call measures the text including its terminating NUL, so the string gets n - 1 units:
// "dB" gives n = 3 and two units. The second call writes all n, with the last NUL landing on the
// string's own terminator. A failed measure (n = 0) or an empty input yields an empty string.
std::wstring Wide(const char* utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    return out;
}

}  // namespace

const MessageMap* CSpectrum::ClassMessageMap() noexcept {
    static constexpr MsgEntry rows[] = {
        Handle<WM_LBUTTONDOWN, &CSpectrum::OnLButtonDown>(),
        Handle<WM_PAINT, &CSpectrum::OnPaint>(),
        Handle<WM_LBUTTONUP, &CSpectrum::OnLButtonUp>(),
        Handle<WM_MOUSEMOVE, &CSpectrum::OnMouseMove>(),
        Handle<WM_DESTROY, &CSpectrum::OnDestroy>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CStatic>(rows);
    return &map;
}

CSpectrum::CSpectrum(Model& model, std::recursive_mutex* mutex) : Spectrum(model, mutex) {
    // The owner is set before the core gets the hook, since Install and Remove reach the window
    // through it.
    m_hook.owner = this;
    SetDragHook(&m_hook);
    // Before the window exists, m_hWnd is null and a redraw request is dropped.
    SetRedrawHandler([this] {
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    });
}

CSpectrum::~CSpectrum() {
    // RemoveDragHook does nothing unless this window owns the process-wide hook, so a destroyed
    // graph never removes another's.
    if (m_hWnd) ::kestra::RemoveDragHook(m_hWnd);
    ReleaseCanvas();
}

bool CSpectrum::Hook::Install(const GraphLayout& plot) {
    // The plot rectangle is passed in client pixels; Install reports false without a window or
    // when the system refuses the hook.
    return owner->m_hWnd && InstallDragHook(owner->m_hWnd, plot.left, plot.top, plot.right, plot.bottom) != 0;
}

void CSpectrum::Hook::Remove() { ::kestra::RemoveDragHook(owner->m_hWnd); }

// Without a window the rectangle is all zero, so width and height are 0 and PrepareCanvas refuses
// to draw.
GraphRect CSpectrum::ClientRect() const {
    RECT rc{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

bool CSpectrum::FontKey::Matches(const FontSpec& spec) const {
    return height == spec.height && weight == spec.weight && face == spec.face;
}

void CSpectrum::FontKey::Take(const FontSpec& spec) {
    face = spec.face;
    height = spec.height;
    weight = spec.weight;
}

bool CSpectrum::PrepareCanvas(HDC screen, int width, int height) {
    // The same size reuses the bitmap, DC, fonts, pens and background; any change releases all of
    // them first.
    if (m_canvas.bits && m_canvas.width == width && m_canvas.height == height) return true;
    ReleaseCanvas();
    // An empty control (0 x 0) leaves the canvas empty, and the paint draws nothing.
    if (width <= 0 || height <= 0) return false;
    HDC dc = ::CreateCompatibleDC(screen);
    // A top-down 32-bit DIB section, so the curves can be stroked into its
    // pixels between the GDI steps.
    const BITMAPINFO info = TopDownDibInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = dc ? ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    // Either failure frees what was made and leaves the canvas empty, so the next paint tries
    // again.
    if (!bitmap || !bits) {
        if (bitmap) ::DeleteObject(bitmap);
        if (dc) ::DeleteDC(dc);
        return false;
    }
    m_canvas.dc = dc;
    m_canvas.bitmap = bitmap;
    // The DC's own bitmap and font are remembered so ReleaseCanvas can put them back before
    // deleting ours.
    m_canvas.oldBitmap = ::SelectObject(dc, bitmap);
    m_canvas.defaultFont = ::GetCurrentObject(dc, OBJ_FONT);
    m_canvas.bits = static_cast<uint32_t*>(bits);
    m_canvas.width = width;
    m_canvas.height = height;
    ::SetBkMode(dc, TRANSPARENT);
    return true;
}

void CSpectrum::ReleaseCanvas() {
    if (m_canvas.dc) {
        // The DC's own objects go back before ours are deleted.
        ::SelectObject(m_canvas.dc, m_canvas.defaultFont);
        ::SelectObject(m_canvas.dc, ::GetStockObject(BLACK_PEN));
        ::SelectObject(m_canvas.dc, m_canvas.oldBitmap);
        ::DeleteDC(m_canvas.dc);
    }
    if (m_canvas.bitmap) ::DeleteObject(m_canvas.bitmap);
    m_canvas = Canvas{};
    // The cached background belonged to the old pixels, so it goes with them.
    m_background = Background{};
    for (HFONT& f : m_fonts) {
        if (f) ::DeleteObject(f);
        f = nullptr;
    }
    // Cleared keys make Font create every font afresh for the DC that replaces this one.
    for (FontKey& k : m_fontKeys) k = FontKey{};
    for (HPEN& p : m_pens) {
        if (p) ::DeleteObject(p);
        p = nullptr;
    }
}

bool CSpectrum::SameBackground(const DisplayList& list) const {
    const Background& b = m_background;
    // The pixel count must match the canvas, because OnPaint copies width x height pixels back: a
    // 400 x 300 canvas needs 120000 cached pixels.
    if (b.pixels.size() != static_cast<size_t>(m_canvas.width) * static_cast<size_t>(m_canvas.height)) return false;
    if (b.steps.size() != list.backgroundSteps) return false;
    // Text steps draw with the list's fonts, so a changed face, height or weight makes the cached
    // pixels stale too.
    for (int f = 0; f < GRAPH_FONT_COUNT; ++f)
        if (!b.fonts[f].Matches(list.fonts[f])) return false;
    return std::equal(b.steps.begin(), b.steps.end(), list.steps.begin());
}

void CSpectrum::OnPaint() {
    CPaintDC dc(this);
    const GraphRect client = ClientRect();
    const int w = client.Width(), h = client.Height();
    Paint(m_list, client);
    if (PrepareCanvas(dc, w, h)) {
        // Clamped, so a backgroundSteps larger than the list runs every step as background and
        // none after.
        const size_t back = std::min(m_list.backgroundSteps, m_list.steps.size());
        const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint32_t);
        if (SameBackground(m_list)) {
            // Only the steps after the background are drawn over the cached copy.
            std::memcpy(m_canvas.bits, m_background.pixels.data(), bytes);
        } else {
            Run(m_list, 0, back);
            ::GdiFlush();
            // The snapshot is taken after GdiFlush, so the pixels include all of GDI's pending
            // drawing.
            m_background.steps.assign(m_list.steps.begin(), m_list.steps.begin() + static_cast<std::ptrdiff_t>(back));
            for (int f = 0; f < GRAPH_FONT_COUNT; ++f) m_background.fonts[f].Take(m_list.fonts[f]);
            m_background.pixels.assign(m_canvas.bits, m_canvas.bits + static_cast<size_t>(w) * static_cast<size_t>(h));
        }
        Run(m_list, back, m_list.steps.size());
        ::GdiFlush();
        ::BitBlt(dc, 0, 0, w, h, m_canvas.dc, 0, 0, SRCCOPY);
    }
    // Counted even when no canvas could be made.
    ++m_paints;
    if (m_recorder) m_recorder(m_list);
}

HFONT CSpectrum::Font(const DisplayList& list, GraphFont font) {
    // FONT_DEFAULT and out-of-range values get no font; the caller then selects the DC's default
    // font.
    if (font <= FONT_DEFAULT || font >= GRAPH_FONT_COUNT) return nullptr;
    const FontSpec& spec = list.fonts[font];
    // On a miss, the default font is selected first so the font being deleted is never selected in
    // the DC.
    if (!m_fonts[font] || !m_fontKeys[font].Matches(spec)) {
        ::SelectObject(m_canvas.dc, m_canvas.defaultFont);
        if (m_fonts[font]) ::DeleteObject(m_fonts[font]);
        m_fonts[font] = ::CreateFontW(spec.height, 0, 0, 0, spec.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS,
                                      Wide(spec.face).c_str());
        m_fontKeys[font].Take(spec);
    }
    return m_fonts[font];
}

HPEN CSpectrum::Pen(PenStyle style, Argb colour) {
    // There are two cached pens: slot 1 for dotted, slot 0 for every other style. A pen is remade
    // only when its colour changes.
    const int i = style == PenStyle::Dot ? 1 : 0;
    if (!m_pens[i] || !(m_penColours[i] == colour)) {
        ::SelectObject(m_canvas.dc, ::GetStockObject(BLACK_PEN));
        if (m_pens[i]) ::DeleteObject(m_pens[i]);
        // Width 0 draws lines one pixel wide.
        m_pens[i] = ::CreatePen(style == PenStyle::Dot ? PS_DOT : PS_SOLID, 0, ToColorRef(colour));
        m_penColours[i] = colour;
    }
    return m_pens[i];
}

void CSpectrum::Run(const DisplayList& list, size_t from, size_t to) {
    HDC dc = m_canvas.dc;
    const PixelView pixels = m_canvas.Pixels();
    // GDI+ draws through its own object, on the DC or straight into the
    // bitmap's pixels (which costs Wine a sixth of the DC's alpha blending);
    // it is let go before anything else draws on.
    std::unique_ptr<Gdiplus::Bitmap> onPixels;
    std::unique_ptr<Gdiplus::Graphics> graphics;
    const auto release = [&] {
        graphics.reset();
        onPixels.reset();
    };
    const auto gdiplus = [&](bool intoPixels) -> Gdiplus::Graphics& {
        // Switching between the DC and the pixels releases the old Graphics, so each target gets
        // its own.
        if (graphics && (onPixels != nullptr) != intoPixels) release();
        if (!graphics) {
            ::GdiFlush();
            if (intoPixels) {
                // The GDI+ bitmap wraps the DIB's memory with a stride of width x 4 bytes, so its
                // drawing lands straight in m_canvas.bits.
                onPixels = std::make_unique<Gdiplus::Bitmap>(pixels.width, pixels.height, pixels.width * 4,
                                                             PixelFormat32bppRGB, reinterpret_cast<BYTE*>(pixels.pixels));
                graphics = std::make_unique<Gdiplus::Graphics>(onPixels.get());
            } else {
                graphics = std::make_unique<Gdiplus::Graphics>(dc);
            }
            graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        }
        return *graphics;
    };
    std::vector<Gdiplus::PointF> points;

    for (size_t i = from; i < to; ++i) {
        const DrawStep& s = list.steps[i];
        if (s.kind == Draw::Curve && !m_gdiplusCurves) {
            // GDI and GDI+ finish their drawing before the pixels are touched.
            release();
            ::GdiFlush();
            // A curve's points are s.count entries of list.points, starting at s.first.
            m_raster.Stroke(pixels, list.points.data() + s.first, s.count, s.colour);
            continue;
        }
        if (s.kind == Draw::Curve || s.kind == Draw::Polygon) {
            points.clear();
            for (uint32_t k = 0; k < s.count; ++k) {
                const PointF& p = list.points[s.first + k];
                points.emplace_back(p.x, p.y);
            }
            if (s.kind == Draw::Curve) {
                // On the DC: Wine's GDI+ straightens S-shaped curve segments
                // on a bitmap of its own.
                Gdiplus::Pen pen(ToColor(s.colour), 2.0f);
                // A curve of one point or none draws nothing.
                if (points.size() > 1) gdiplus(false).DrawCurve(&pen, points.data(), static_cast<INT>(points.size()));
            } else {
                Gdiplus::SolidBrush brush(ToColor(s.colour));
                // Fills go into the pixels unless FillPolygonsOnDc asked for the DC.
                gdiplus(!m_polygonsOnDc)
                    .FillPolygon(&brush, points.data(), static_cast<INT>(points.size()), Gdiplus::FillModeAlternate);
            }
            continue;
        }
        // GDI+ is released before every GDI step, so its drawing is finished before GDI writes the
        // same bitmap.
        release();
        switch (s.kind) {
        case Draw::FillRect: {
            // The rectangle runs from (ax, ay) to (bx, by); FillRect leaves out its right and
            // bottom edges.
            const RECT r{s.ax, s.ay, s.bx, s.by};
            HBRUSH brush = ::CreateSolidBrush(ToColorRef(s.colour));
            ::FillRect(dc, &r, brush);
            ::DeleteObject(brush);
            break;
        }
        case Draw::Line:
            ::SelectObject(dc, Pen(s.pen, s.colour));
            ::MoveToEx(dc, s.ax, s.ay, nullptr);
            ::LineTo(dc, s.bx, s.by);
            break;
        case Draw::Text: {
            HFONT font = Font(list, s.font);
            ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : m_canvas.defaultFont);
            ::SetTextColor(dc, ToColorRef(s.colour));
            const std::wstring text = Wide(s.text);
            ::TextOutW(dc, s.ax, s.ay, text.c_str(), static_cast<int>(text.size()));
            break;
        }
        // Other step kinds draw nothing.
        default: break;
        }
    }
}

void CSpectrum::OnDestroy() {
    // The hook is removed through the core while the window handle is still valid, then the kept
    // canvas is freed.
    Spectrum::RemoveDragHook();
    ReleaseCanvas();
    Default();
}

void CSpectrum::OnLButtonDown(UINT, CPoint point) {
    // The core gets client coordinates; default processing follows.
    Spectrum::OnLButtonDown({point.x, point.y});
    Default();
}

void CSpectrum::OnMouseMove(UINT, CPoint point) {
    Spectrum::OnMouseMove({point.x, point.y});
    Default();
}

void CSpectrum::OnLButtonUp(UINT, CPoint point) {
    Spectrum::OnLButtonUp({point.x, point.y});
    Default();
}

}  // namespace kestra
