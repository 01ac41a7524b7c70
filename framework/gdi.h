// GDI objects and device contexts. Each object owns its handle and deletes it
// when it goes; a device context puts back whatever was selected into it
// through the wrapper before it is released, so a lent context (a drawing
// request's, a paint's) is always returned as it came.
#pragma once
#include "framework/cstring.h"
#include "framework/types.h"

#include <windows.h>

class CWnd;

class CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject() { DeleteObject(); }

    HGDIOBJ GetSafeHandle() const noexcept { return m_hObject; }
    BOOL Attach(HGDIOBJ handle) noexcept;
    HGDIOBJ Detach() noexcept;
    BOOL DeleteObject() noexcept;
    int GetObject(int size, void* buffer) const noexcept { return ::GetObjectW(m_hObject, size, buffer); }

    HGDIOBJ m_hObject = nullptr;
};

// The header of a top-down DIB of width x height with 32 bits per pixel
// (BGRX rows, first row on top) and no colour table.
BITMAPINFO TopDownDibInfo(int width, int height);

// A bitmap of the resources as a device bitmap for the screen, as LoadBitmap
// gives it: a packed skin (type "SKIN", view/packed_bitmap.h) when there is
// one under the name, otherwise a plain bitmap resource. Null when neither
// loads.
HBITMAP LoadResourceBitmap(HINSTANCE module, LPCWSTR name);

class CBitmap : public CGdiObject {
public:
    // From the resources (the resource module; bitmaps are language-neutral).
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCWSTR name);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* info) const noexcept { return GetObject(sizeof(BITMAP), info); }
    CSize GetSize() const noexcept;
    operator HBITMAP() const noexcept { return static_cast<HBITMAP>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCWSTR faceName);
    BOOL CreateFontIndirect(const LOGFONTW* font);
    // Size in tenths of a point for the given context (the screen when null).
    BOOL CreatePointFont(int pointSizeTenths, LPCWSTR faceName, class CDC* dc = nullptr);
    int GetLogFont(LOGFONTW* font) const noexcept { return GetObject(sizeof(LOGFONTW), font); }
    operator HFONT() const noexcept { return static_cast<HFONT>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour);
    operator HBRUSH() const noexcept { return static_cast<HBRUSH>(m_hObject); }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour);
    operator HPEN() const noexcept { return static_cast<HPEN>(m_hObject); }
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b);
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
    operator HRGN() const noexcept { return static_cast<HRGN>(m_hObject); }
};

class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC GetSafeHdc() const noexcept { return m_hDC; }
    operator HDC() const noexcept { return m_hDC; }
    // Borrow a context: the wrapper restores its selections but never frees it.
    BOOL Attach(HDC dc) noexcept;
    HDC Detach() noexcept;

    BOOL CreateCompatibleDC(CDC* reference);
    BOOL DeleteDC() noexcept;

    // Each returns the previously selected object. Whatever the wrapper selects
    // is put back when it is destroyed or detached, or by RestoreSelections.
    HGDIOBJ SelectObject(HGDIOBJ object) noexcept;
    HGDIOBJ SelectObject(const CGdiObject* object) noexcept { return SelectObject(object ? object->m_hObject : nullptr); }
    HGDIOBJ SelectStockObject(int index) noexcept { return SelectObject(::GetStockObject(index)); }
    void RestoreSelections() noexcept;

    COLORREF SetTextColor(COLORREF c) noexcept { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) noexcept { return ::SetBkColor(m_hDC, c); }
    int SetBkMode(int mode) noexcept { return ::SetBkMode(m_hDC, mode); }
    int SetMapMode(int mode) noexcept { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const noexcept { return ::GetMapMode(m_hDC); }
    int SetStretchBltMode(int mode) noexcept { return ::SetStretchBltMode(m_hDC, mode); }
    int GetDeviceCaps(int index) const noexcept { return ::GetDeviceCaps(m_hDC, index); }
    int SaveDC() noexcept { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) noexcept { return ::RestoreDC(m_hDC, saved); }

    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) noexcept;
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) noexcept;
    void FillSolidRect(LPCRECT rect, COLORREF colour) noexcept;
    void FillSolidRect(int x, int y, int w, int h, COLORREF colour) noexcept;
    void FillRect(LPCRECT rect, CBrush* brush) noexcept { ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FrameRect(LPCRECT rect, CBrush* brush) noexcept { ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    BOOL Rectangle(int l, int t, int r, int b) noexcept { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) noexcept { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(LPCRECT r, POINT corner) noexcept { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, corner.x, corner.y); }
    BOOL Ellipse(LPCRECT r) noexcept { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    CPoint MoveTo(int x, int y) noexcept;
    BOOL LineTo(int x, int y) noexcept { return ::LineTo(m_hDC, x, y); }
    BOOL Polyline(const POINT* points, int count) noexcept { return ::Polyline(m_hDC, points, count); }
    BOOL Polygon(const POINT* points, int count) noexcept { return ::Polygon(m_hDC, points, count); }
    COLORREF GetPixel(int x, int y) const noexcept { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) noexcept { return ::SetPixel(m_hDC, x, y, c); }

    int DrawText(const CString& text, LPRECT rect, UINT format) noexcept;
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) noexcept;
    BOOL TextOut(int x, int y, const CString& text) noexcept;
    CSize GetTextExtent(const CString& text) const noexcept;
    BOOL DrawIcon(int x, int y, HICON icon) noexcept { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state) noexcept { return ::DrawFrameControl(m_hDC, rect, type, state); }
    int IntersectClipRect(LPCRECT r) noexcept { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
    int SelectClipRgn(CRgn* rgn) noexcept { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
    int GetClipBox(LPRECT r) const noexcept { return ::GetClipBox(m_hDC, r); }

    HDC m_hDC = nullptr;

protected:
    enum class Ownership { Borrowed, Deleted, Released, Painted };
    Ownership m_ownership = Ownership::Borrowed;
    HWND m_hWndOwner = nullptr;  // for Released and Painted contexts
    void ReleaseToWindow() noexcept;

private:
    // First object of each kind that the wrapper replaced.
    HGDIOBJ m_original[4] = {};
};

// The context of a WM_PAINT: BeginPaint in the constructor, EndPaint at the end.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};
};

// A window's client-area context (GetDC / ReleaseDC).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override { ReleaseToWindow(); }
};

// The whole-window context (GetWindowDC / ReleaseDC).
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override { ReleaseToWindow(); }
};
