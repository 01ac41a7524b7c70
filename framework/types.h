// Value types of window geometry: thin, layout-compatible with the Win32
// structs so they pass straight to the API.
#pragma once
#include <windows.h>

class CSize : public SIZE {
public:
    constexpr CSize() noexcept : SIZE{0, 0} {}
    constexpr CSize(int x, int y) noexcept : SIZE{x, y} {}
    constexpr CSize(SIZE s) noexcept : SIZE(s) {}
    friend constexpr bool operator==(const CSize& a, const CSize& b) noexcept { return a.cx == b.cx && a.cy == b.cy; }
};

class CPoint : public POINT {
public:
    constexpr CPoint() noexcept : POINT{0, 0} {}
    constexpr CPoint(int x0, int y0) noexcept : POINT{x0, y0} {}
    constexpr CPoint(POINT p) noexcept : POINT(p) {}
    // From a mouse message's lParam: signed 16-bit halves, as on multi-monitor set-ups.
    static constexpr CPoint FromLParam(LPARAM l) noexcept
    {
        // The short casts keep negative coordinates: a low word of 0xFFFF gives x = -1, not 65535.
        return CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
    }
    constexpr void Offset(int dx, int dy) noexcept { x += dx; y += dy; }
    friend constexpr bool operator==(const CPoint& a, const CPoint& b) noexcept { return a.x == b.x && a.y == b.y; }
    friend constexpr CPoint operator+(CPoint a, CSize s) noexcept { return CPoint(a.x + s.cx, a.y + s.cy); }
    friend constexpr CPoint operator-(CPoint a, CSize s) noexcept { return CPoint(a.x - s.cx, a.y - s.cy); }
    friend constexpr CSize operator-(CPoint a, CPoint b) noexcept { return CSize(a.x - b.x, a.y - b.y); }
};

class CRect : public RECT {
public:
    constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) noexcept : RECT(r) {}
    // Right and bottom are the point plus the size: (10,20) with size (30,40) gives {10,20,40,60}.
    constexpr CRect(CPoint p, CSize s) noexcept : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}

    constexpr int Width() const noexcept { return right - left; }
    constexpr int Height() const noexcept { return bottom - top; }
    constexpr CSize Size() const noexcept { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const noexcept { return CPoint(left, top); }
    constexpr CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    // Integer division truncates toward zero: {0,0,5,5} centres at (2,2), and {-5,-5,0,0} at
    // (-2,-2).
    constexpr CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // A rectangle with zero or negative width or height counts as empty, so an unnormalised
    // rectangle is empty too.
    constexpr bool IsRectEmpty() const noexcept { return right <= left || bottom <= top; }
    // Only the all-zero rectangle is null: {5,5,5,5} is empty but not null.
    constexpr bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Half-open: the right and bottom edges are outside, so (10,5) is not in {0,0,10,10}.
    constexpr bool PtInRect(POINT p) const noexcept { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr void SetRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    constexpr void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    constexpr void OffsetRect(int dx, int dy) noexcept { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void OffsetRect(POINT p) noexcept { OffsetRect(p.x, p.y); }
    // Each side moves by the amount given, so the width grows by 2*dx: {0,0,10,10} inflated by
    // (2,3) becomes {-2,-3,12,13}.
    constexpr void InflateRect(int dx, int dy) noexcept { left -= dx; right += dx; top -= dy; bottom += dy; }
    constexpr void DeflateRect(int dx, int dy) noexcept { InflateRect(-dx, -dy); }
    // The offset is taken from the current top-left, so the width and height stay as they were.
    constexpr void MoveToXY(int x, int y) noexcept { OffsetRect(x - left, y - top); }
    constexpr void NormalizeRect() noexcept
    {
        if (left > right) { int t = left; left = right; right = t; }
        if (top > bottom) { int t = top; top = bottom; bottom = t; }
    }
    // This rectangle receives the result; when a and b do not overlap, Windows sets it empty and
    // the call returns false.
    bool IntersectRect(const RECT& a, const RECT& b) noexcept { return ::IntersectRect(this, &a, &b) != FALSE; }
    bool UnionRect(const RECT& a, const RECT& b) noexcept { return ::UnionRect(this, &a, &b) != FALSE; }

    // These conversions let a CRect go wherever the API takes an LPRECT or LPCRECT.
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }
    friend constexpr bool operator==(const CRect& a, const CRect& b) noexcept
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};
