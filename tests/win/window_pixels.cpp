/*
 * Helpers for window tests that read back what a window shows and drive it with messages. Captures
 * copy the client area through a top-down 32 bpp DIB section into ClientPixels; At turns a stored
 * pixel into a COLORREF for comparing, and SavePng writes the rows through GDI+. PictureMismatch
 * loads a bitmap resource into the same form and compares it with a capture at a control's place,
 * found with ChildRect; WrongLinkIndicators runs that check on two controls from one capture.
 * CutEditText measures an edit box's text in the box's own font against its formatting rectangle.
 * HitBody, PostClick and PostKey send or post messages to dialogs and controls.
 */
#include "window_pixels.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "framework/gdi.h"
#include "framework/resources.h"
#include "res/resource.h"

namespace kestra::test {

COLORREF ClientPixels::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    // Rows are width pixels long and stored top first, so pixel (x, y) sits at y * width + x;
    // size_t keeps the product from overflowing int.
    const uint32_t p = bgrx[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // A 32 bpp DIB pixel is the bytes B, G, R, X in memory, read as 0xXXRRGGBB: 0x00FF8000 gives
    // RGB(0xFF, 0x80, 0x00).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

namespace {

bool PngEncoder(CLSID& clsid)
{
    UINT count = 0, bytes = 0;
    // The first call only reports how many encoders there are and how many bytes their
    // descriptions take, including the strings they point at.
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    // The bytes == 0 check comes first so an empty buffer is never handed to GetImageEncoders.
    if (bytes == 0 || Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            // The first encoder whose MIME type is exactly "image/png" wins; without one, SavePng
            // fails.
            clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}

}  // namespace

bool ClientPixels::SavePng(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    // GDI+ counts its start-ups: a program that runs it already keeps it.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Every successful start-up is paired with the GdiplusShutdown below, whether or not the save
    // works.
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool saved = false;
    {
        // The rows are a 32 bpp DIB's, which GDI+ reads in place.
        Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppRGB,
                               reinterpret_cast<BYTE*>(const_cast<uint32_t*>(bgrx.data())));
        CLSID png;
        // Each char of the path becomes one wchar_t with the same value.
        const std::wstring file(path.begin(), path.end());
        saved = PngEncoder(png) && bitmap.Save(file.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

ClientPixels CaptureClient(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return CaptureClientAsPainted(window);
}

ClientPixels CaptureClientAsPainted(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::GdiFlush();
    RECT client{};
    ::GetClientRect(window, &client);
    ClientPixels shot;
    // The client rectangle always starts at 0, 0, so its right and bottom are its width and
    // height.
    shot.width = client.right;
    shot.height = client.bottom;
    // A minimised or empty window gives a shot with no pixels and a zero or negative size, which
    // At treats as all out of range.
    if (shot.width <= 0 || shot.height <= 0) return shot;
    BITMAPINFO info = TopDownDibInfo(shot.width, shot.height);
    void* bits = nullptr;
    HDC screen = ::GetDC(window);
    // The DIB section's bits are memory this code can read directly once GDI has written them.
    HBITMAP dib = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, dib);
    ::BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    shot.bgrx.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
    // Four bytes per pixel, copied in one go, since the DIB rows are the same packed top-down rows
    // ClientPixels holds.
    std::memcpy(shot.bgrx.data(), bits, shot.bgrx.size() * 4);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(dib);
    ::ReleaseDC(window, screen);
    return shot;
}

std::vector<BYTE> TemplateWithPointSize(const void* dialogTemplate, DWORD size, WORD pointSize)
{
    return kestra::fw::DialogTemplateWithPointSize(dialogTemplate, size, pointSize);
}

bool AnyPixel(const ClientPixels& shot, const RECT& r, COLORREF colour)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && shot.At(x, y) == colour) return true;
    return false;
}

std::string CutEditText(HWND box)
{
    // One more character than the length leaves room for the terminator GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
    // Shrinks to the count actually copied, dropping the terminator and any unused space.
    text.resize(static_cast<size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
    if (text.empty()) return {};
    // For a single-line box: the index of the first character it shows.
    const LRESULT first = ::SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
    RECT format{};
    ::SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // EM_POSFROMCHAR packs the client x and y of character 0 into one value.
    const LRESULT at = ::SendMessageW(box, EM_POSFROMCHAR, 0, 0);
    // Casting the low word to short keeps its sign, so text scrolled off to the left gives a
    // negative x.
    const int left = static_cast<short>(LOWORD(at));
    HDC dc = ::GetDC(box);
    // The text is measured in the box's own font, which must be selected into the DC first and put
    // back after.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    // Whole text shown: with a formatting rectangle 2..100, x 2 and a width of 90, 2 + 90 = 92 <=
    // 100 gives an empty result.
    if (first == 0 && left >= format.left && left + extent.cx <= format.right) return {};
    // Each wide character is narrowed to one char for the message.
    std::string narrow(text.begin(), text.end());
    return std::to_string(::GetDlgCtrlID(box)) + " \"" + narrow + "\" from character " + std::to_string(first) +
           " at x " + std::to_string(left) + ", " + std::to_string(extent.cx) + " wide in " +
           std::to_string(format.left) + ".." + std::to_string(format.right);
}

namespace {

// A bitmap resource of this program, in RGB() form, top row first.
ClientPixels BitmapPixels(int bitmapId)
{
    ClientPixels pixels;
    HBITMAP bitmap = LoadResourceBitmap(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapId));
    // A missing resource leaves a 0 by 0 result, which PictureMismatch reports as no such bitmap.
    if (!bitmap) return pixels;
    BITMAP description{};
    ::GetObjectW(bitmap, sizeof description, &description);
    pixels.width = description.bmWidth;
    pixels.height = description.bmHeight;
    BITMAPINFO info = TopDownDibInfo(pixels.width, pixels.height);
    pixels.bgrx.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(pixels.height), pixels.bgrx.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    return pixels;
}

std::string Hex(COLORREF c)
{
    char text[16];
    // COLORREF keeps red in its low byte, so the digits run blue, green, red: RGB(0x12, 0x34,
    // 0x56) prints as 563412.
    std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(c));
    return text;
}

}  // namespace

std::string PictureMismatch(const ClientPixels& shot, HWND parent, int id, int bitmapId)
{
    const std::string name = std::to_string(id) + " (bitmap " + std::to_string(bitmapId) + ")";
    HWND control = ::GetDlgItem(parent, id);
    // The checks run in order, each returning the first fault found: hidden or missing control,
    // missing bitmap, empty rectangle, centre pixel, centre row.
    if (!control || !::IsWindowVisible(control)) return name + " hidden";
    const ClientPixels picture = BitmapPixels(bitmapId);
    if (picture.width <= 0 || picture.height <= 0) return name + " no such bitmap";
    const RECT r = ChildRect(parent, id);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return name + " empty";
    const COLORREF seen = shot.At(r.left + w / 2, r.top + h / 2);
    // Maps the control's centre onto the bitmap as if stretched, left to right in integers: w = 33
    // and a 16-wide bitmap give 16 * 16 / 33 = 7.
    const COLORREF wanted = picture.At(w / 2 * picture.width / w, h / 2 * picture.height / h);
    if (seen != wanted) return name + " centre " + Hex(seen) + ", wanted " + Hex(wanted);
    // The row check runs only at the bitmap's own size, where control pixel x matches bitmap pixel
    // x exactly.
    if (w == picture.width && h == picture.height)
        for (int x = 0; x < w; ++x)
            if (shot.At(r.left + x, r.top + h / 2) != picture.At(x, h / 2))
                return name + " centre row differs at x " + std::to_string(x) + ": " + Hex(shot.At(r.left + x, r.top + h / 2)) +
                       ", wanted " + Hex(picture.At(x, h / 2));
    return {};
}

std::vector<std::string> WrongLinkIndicators(HWND mainWindow, int linkTypeBitmap, int tcpStateBitmap)
{
    // One capture serves both indicators, taken without forcing a repaint so it shows the window's
    // current state.
    const ClientPixels shot = CaptureClientAsPainted(mainWindow);
    std::vector<std::string> wrong;
    // A visible indicator showing the wanted picture adds no line, so the vector's size counts the
    // wrong ones.
    for (const auto& [id, bitmap] : {std::pair{IDC_LINK_TYPE_ICON, linkTypeBitmap}, std::pair{IDC_NET_STATE_ICON, tcpStateBitmap}})
        if (std::string w = PictureMismatch(shot, mainWindow, id, bitmap); !w.empty())
            wrong.push_back(w);
    return wrong;
}

RECT ChildRect(HWND parent, int id)
{
    RECT r{};
    HWND child = ::GetDlgItem(parent, id);
    // Without such a child the all-zero rectangle comes back.
    if (!child) return r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LRESULT HitBody(HWND dialog)
{
    RECT client{};
    ::GetClientRect(dialog, &client);
    // Three pixels in from the left and bottom of the client area, clear of the edges.
    POINT p{3, client.bottom - 3};
    ::ClientToScreen(dialog, &p);
    return ::SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
}

void PostClick(HWND parent, int id)
{
    HWND child = ::GetDlgItem(parent, id);
    RECT r{};
    ::GetClientRect(child, &r);
    // The centre of the child's own client area, in its client coordinates as mouse messages
    // expect.
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    ::PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(child, WM_LBUTTONUP, 0, at);
}

void PostKey(HWND target, WPARAM key)
{
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

}  // namespace kestra::test
