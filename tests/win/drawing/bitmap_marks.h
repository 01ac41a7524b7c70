// Which bitmap a control shows, told by the centre colour the skin generator
// gives every button bitmap of a family.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "window_pixels.h"

namespace kestra::test {

// The centre colour of a bitmap resource, as the skin generator painted it.
COLORREF BitmapCentre(int id);

// A bitmap resource's size.
SIZE BitmapSize(int id);

// A bitmap resource's pixels, read once for many comparisons.
struct BitmapPicture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // top-down rows
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
BitmapPicture LoadPicture(int id);

// Whether the colour lies in the middle of a control: the bitmap's centre
// shows there around the caption's strokes.
bool ShowsInMiddle(const ClientPixels& shot, const RECT& r, COLORREF colour);

// KESTRA_SHOT_DIR/<name>.png, the folder made when missing.
std::string ShotPath(const std::string& name);

}  // namespace kestra::test
