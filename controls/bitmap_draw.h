// Drawing a skin bitmap resource into a lent device context.
#pragma once

#include <windows.h>

namespace kestra {

// A skin bitmap resource, loaded at its first use and kept for the rest of
// the process: the pictures never change, and loading one again for every
// paint of every owner-drawn button costs more than the drawing. Null and a
// zero size for an id the resources do not have.
struct ResourceBitmap {
    HBITMAP handle = nullptr;
    SIZE size{};
};
const ResourceBitmap& KeptResourceBitmap(int bitmapId);

// Stretches all of the bitmap over the rectangle (SRCCOPY) through a memory
// context released before returning; the target's selections are left as
// they were.
void StretchBitmap(HDC target, const RECT& r, int bitmapId);

}  // namespace kestra
