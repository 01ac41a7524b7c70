// Drawing a skin bitmap resource into a lent device context.
#pragma once

#include <windows.h>

namespace kestra {

// Loads the bitmap, stretches all of it over the rectangle (SRCCOPY) and
// releases it and its memory context before returning; the target's
// selections are left as they were.
void StretchBitmap(HDC target, const RECT& r, int bitmapId);

}  // namespace kestra
