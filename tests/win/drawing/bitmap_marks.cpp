/*
 * Loads bitmap resources from the running program and reads their centre colour, size or every
 * pixel through a memory device context. WithBitmap owns each handle for the length of one query.
 * ShowsInMiddle looks for a colour near the middle of a rectangle of a captured window, and
 * ShotPath names where a PNG goes.
 */
#include "bitmap_marks.h"

#include <algorithm>

#include "framework/gdi.h"

namespace kestra::test {

namespace {

// Loads the bitmap, runs f on it and deletes it after f returns, so f must not keep the handle. If
// loading fails, f gets a null handle and a zeroed BITMAP.
template <typename F>
auto WithBitmap(int id, F f)
{
    HBITMAP bitmap = LoadResourceBitmap(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    BITMAP info{};
    if (bitmap)
        ::GetObjectW(bitmap, sizeof info, &info);
    auto result = f(bitmap, info);
    if (bitmap)
        ::DeleteObject(bitmap);
    return result;
}

}  // namespace

COLORREF BitmapCentre(int id)
{
    return WithBitmap(id, [](HBITMAP bitmap, const BITMAP& info) -> COLORREF {
        if (!bitmap)
            return CLR_INVALID;
        HDC mem = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(mem, bitmap);
        // A 20 by 10 bitmap is read at (10, 5).
        const COLORREF c = ::GetPixel(mem, info.bmWidth / 2, info.bmHeight / 2);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        return c;
    });
}

SIZE BitmapSize(int id)
{
    // A bitmap that fails to load gives {0, 0}, because info stays zeroed.
    return WithBitmap(id, [](HBITMAP, const BITMAP& info) { return SIZE{info.bmWidth, info.bmHeight}; });
}

BitmapPicture LoadPicture(int id)
{
    return WithBitmap(id, [](HBITMAP bitmap, const BITMAP& info) {
        BitmapPicture picture;
        if (!bitmap)
            return picture;
        picture.width = info.bmWidth;
        picture.height = info.bmHeight;
        picture.pixels.resize(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
        HDC mem = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(mem, bitmap);
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x)
                picture.pixels[static_cast<size_t>(y * info.bmWidth + x)] = ::GetPixel(mem, x, y);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        return picture;
    });
}

bool ShowsInMiddle(const ClientPixels& shot, const RECT& r, COLORREF colour)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Searches a box around the centre whose half-sides are a tenth of the size. A 40 by 20
    // rectangle gives a 9 by 5 box, and one under 10 wide checks its centre column only. Points
    // outside the shot are skipped.
    const int hw = std::max(0, w / 10), hh = std::max(0, h / 10);
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    for (int y = cy - hh; y <= cy + hh; ++y)
        for (int x = cx - hw; x <= cx + hw; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && shot.At(x, y) == colour)
                return true;
    return false;
}

std::string ShotPath(const std::string& name)
{
    const std::string dir = KESTRA_SHOT_DIR;
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "/" + name + ".png";
}

}  // namespace kestra::test
