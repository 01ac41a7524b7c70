#include "graph/win/response_graph_wnd.h"

#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "graph/win/drag_hook.h"

namespace kestra {

namespace {

COLORREF ToColorRef(Argb c) { return RGB(c.r, c.g, c.b); }
Gdiplus::Color ToColor(Argb c) { return Gdiplus::Color(c.a, c.r, c.g, c.b); }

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
    m_hook.owner = this;
    SetDragHook(&m_hook);
    SetRedrawHandler([this] {
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    });
}

CSpectrum::~CSpectrum() {
    if (m_hWnd) ::kestra::RemoveDragHook(m_hWnd);
}

bool CSpectrum::Hook::Install(const GraphLayout& plot) {
    return owner->m_hWnd && InstallDragHook(owner->m_hWnd, plot.left, plot.top, plot.right, plot.bottom) != 0;
}

void CSpectrum::Hook::Remove() { ::kestra::RemoveDragHook(owner->m_hWnd); }

GraphRect CSpectrum::ClientRect() const {
    RECT rc{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

void CSpectrum::OnPaint() {
    CPaintDC dc(this);
    const GraphRect client = ClientRect();
    const int w = client.Width(), h = client.Height();
    HDC mem = ::CreateCompatibleDC(dc);
    // A top-down 32-bit DIB section, so the curves can be stroked into its
    // pixels between the GDI steps.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
    ::SetBkMode(mem, TRANSPARENT);

    Paint(m_list, client);
    Run(mem, m_list, PixelView{static_cast<uint32_t*>(bits), bits ? w : 0, bits ? h : 0});
    ++m_paints;
    if (m_recorder) m_recorder(m_list);

    ::BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, oldBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(mem);
}

void CSpectrum::Run(HDC dc, const DisplayList& list, PixelView pixels) {
    HFONT fonts[GRAPH_FONT_COUNT] = {};
    for (int f = FONT_GRID; f < GRAPH_FONT_COUNT; ++f)
        fonts[f] = ::CreateFontW(list.fonts[f].height, 0, 0, 0, list.fonts[f].weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                 FF_SWISS, Wide(list.fonts[f].face).c_str());
    HPEN solid = nullptr, dot = nullptr;
    HGDIOBJ defaultFont = ::GetCurrentObject(dc, OBJ_FONT);
    HGDIOBJ defaultPen = ::GetCurrentObject(dc, OBJ_PEN);
    // GDI+ draws through its own object; it is let go before GDI draws on.
    std::unique_ptr<Gdiplus::Graphics> graphics;
    const auto gdiplus = [&]() -> Gdiplus::Graphics& {
        if (!graphics) {
            graphics = std::make_unique<Gdiplus::Graphics>(dc);
            graphics->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        }
        return *graphics;
    };
    std::vector<Gdiplus::PointF> points;

    for (const DrawStep& s : list.steps) {
        if (s.kind == Draw::Curve && !m_gdiplusCurves) {
            // GDI and GDI+ finish their drawing before the pixels are touched.
            graphics.reset();
            ::GdiFlush();
            m_raster.Stroke(pixels, list.points.data() + s.first, s.count, s.colour);
            continue;
        }
        if (s.kind == Draw::Curve || s.kind == Draw::Polygon) {
            points.clear();
            for (uint32_t i = 0; i < s.count; ++i) {
                const PointF& p = list.points[s.first + i];
                points.emplace_back(p.x, p.y);
            }
            if (s.kind == Draw::Curve) {
                Gdiplus::Pen pen(ToColor(s.colour), 2.0f);
                if (points.size() > 1) gdiplus().DrawCurve(&pen, points.data(), static_cast<INT>(points.size()));
            } else {
                Gdiplus::SolidBrush brush(ToColor(s.colour));
                gdiplus().FillPolygon(&brush, points.data(), static_cast<INT>(points.size()), Gdiplus::FillModeAlternate);
            }
            continue;
        }
        graphics.reset();
        switch (s.kind) {
        case Draw::FillRect: {
            const RECT r{s.ax, s.ay, s.bx, s.by};
            HBRUSH brush = ::CreateSolidBrush(ToColorRef(s.colour));
            ::FillRect(dc, &r, brush);
            ::DeleteObject(brush);
            break;
        }
        case Draw::Line: {
            HPEN& pen = s.pen == PenStyle::Dot ? dot : solid;
            if (!pen) pen = ::CreatePen(s.pen == PenStyle::Dot ? PS_DOT : PS_SOLID, 0, ToColorRef(s.colour));
            ::SelectObject(dc, pen);
            ::MoveToEx(dc, s.ax, s.ay, nullptr);
            ::LineTo(dc, s.bx, s.by);
            break;
        }
        case Draw::Text: {
            ::SelectObject(dc, fonts[s.font] ? static_cast<HGDIOBJ>(fonts[s.font]) : defaultFont);
            ::SetTextColor(dc, ToColorRef(s.colour));
            const std::wstring text = Wide(s.text);
            ::TextOutW(dc, s.ax, s.ay, text.c_str(), static_cast<int>(text.size()));
            break;
        }
        default: break;
        }
    }
    graphics.reset();
    ::SelectObject(dc, defaultFont);
    ::SelectObject(dc, defaultPen);
    for (HFONT f : fonts)
        if (f) ::DeleteObject(f);
    if (solid) ::DeleteObject(solid);
    if (dot) ::DeleteObject(dot);
}

void CSpectrum::OnDestroy() {
    Spectrum::RemoveDragHook();
    Default();
}

void CSpectrum::OnLButtonDown(UINT, CPoint point) {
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
