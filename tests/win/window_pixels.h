// What a window shows, read back from its client area: pixels for checks and
// a PNG for the eye. The window tests' one way to write a picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestra::test {

struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> bgrx;  // top-down rows

    // RGB() form, so it compares with the program's colours.
    COLORREF At(int x, int y) const;
    // Writes a PNG (a path as fopen takes it); false when it cannot be written.
    bool SavePng(const std::string& path) const;
};

// Paints the window and its children now, then copies its client area.
ClientPixels CaptureClient(HWND window);
// Lets the window finish the paints it has pending, then copies its client
// area: what the window shows, without painting it all again.
ClientPixels CaptureClientAsPainted(HWND window);

// A dialog template with its font's point size changed: dialog units then
// scale as they do on a screen of that many points per 8 at 96 dpi.
std::vector<BYTE> TemplateWithPointSize(const void* dialogTemplate, DWORD size, WORD pointSize);

// Whether any pixel of r (clipped to the shot) has this colour.
bool AnyPixel(const ClientPixels& shot, const RECT& r, COLORREF colour);

// What is wrong with what a single-line edit box shows of its text: empty
// when the whole text stands inside its formatting rectangle from its first
// character on, else a line naming the box, its text and where it stands.
std::string CutEditText(HWND box);

// What is wrong with the picture a static of `parent` shows in `shot`: empty
// when the static is visible and its centre pixel is that of bitmap
// `bitmapId` stretched to the static's size, and, where the static has the
// bitmap's own size, its whole centre row is the bitmap's.
std::string PictureMismatch(const ClientPixels& shot, HWND parent, int id, int bitmapId);

// The main window's two link indicators, link type and TCP state, against
// the pictures asked for, in what the window shows now: empty when both are
// shown with them.
std::vector<std::string> WrongLinkIndicators(HWND mainWindow, int linkTypeBitmap, int tcpStateBitmap);

// A control's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, int id);

// What a press near the bottom left corner of a dialog's body hits.
LRESULT HitBody(HWND dialog);

// A click posted to the centre of a control, so it goes through the queue.
void PostClick(HWND parent, int id);
// A key pressed and released, posted to a window.
void PostKey(HWND target, WPARAM key);

}  // namespace kestra::test
