#include "controls/bitmap_draw.h"

#include "framework/gdi.h"

namespace kestra {

void StretchBitmap(HDC target, const RECT& r, int bitmapId)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(static_cast<UINT>(bitmapId)))
        return;
    const CSize size = bitmap.GetSize();
    HDC mem = ::CreateCompatibleDC(target);
    HGDIOBJ previous = ::SelectObject(mem, bitmap);
    ::StretchBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, size.cx, size.cy, SRCCOPY);
    ::SelectObject(mem, previous);
    ::DeleteDC(mem);
}

}  // namespace kestra
