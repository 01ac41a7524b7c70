/*
 * Keeps each skin bitmap resource loaded after its first request, in one process-wide map guarded
 * by a mutex, together with its pixel size. StretchBitmap draws a kept bitmap over a rectangle.
 */
#include "controls/bitmap_draw.h"

#include <mutex>
#include <unordered_map>

#include "framework/gdi.h"
#include "framework/resources.h"

namespace kestra {

const ResourceBitmap& KeptResourceBitmap(int bitmapId)
{
    static std::mutex guard;
    static std::unordered_map<int, ResourceBitmap> loaded;
    // Entries stay where they are while others are added.
    std::lock_guard lock(guard);
    // A new id first gets a default entry with a null handle and zero size. A failed load leaves
    // it that way, and later calls reuse that entry without loading again.
    auto [at, inserted] = loaded.try_emplace(bitmapId);
    if (inserted) {
        ResourceBitmap& b = at->second;
        b.handle = LoadResourceBitmap(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
        BITMAP info{};
        if (b.handle && ::GetObjectW(b.handle, sizeof info, &info))
            b.size = {info.bmWidth, info.bmHeight};
    }
    return at->second;
}

void StretchBitmap(HDC target, const RECT& r, int bitmapId)
{
    const ResourceBitmap& bitmap = KeptResourceBitmap(bitmapId);
    // An id with no bitmap draws nothing.
    if (!bitmap.handle)
        return;
    HDC mem = ::CreateCompatibleDC(target);
    HGDIOBJ previous = ::SelectObject(mem, bitmap.handle);
    ::StretchBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, bitmap.size.cx,
                 bitmap.size.cy, SRCCOPY);
    ::SelectObject(mem, previous);
    ::DeleteDC(mem);
}

}  // namespace kestra
