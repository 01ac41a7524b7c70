/*
 * Provides support code for the control tests: a host dialog that binds the slider and combo
 * controls, a loop that handles queued messages, captures of a window's client pixels, and saving
 * screenshots. A global GDI+ session spans the whole test run, because the combo box's drop button
 * is drawn through GDI+.
 */
#include "host.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <string>

#include "window_pixels.h"

namespace host {
namespace {

// The combo box draws its drop button through GDI+, as in the program.
struct GdiplusSession {
    // As a namespace-scope object, it starts GDI+ before the tests run and shuts it down after
    // they end.
    ULONG_PTR token = 0;
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token); }
} g_gdiplus;

}  // namespace

Dialog::~Dialog()
{
    // The window is destroyed only if Create succeeded.
    if (GetSafeHwnd())
        DestroyWindow();
}

void Dialog::DoDataExchange(CDataExchange* dx)
{
    // DDX_Control attaches each control class to its dialog item, so the tests reach the controls
    // through these members.
    DDX_Control(dx, IDC_V_SLIDER, vertical);
    DDX_Control(dx, IDC_TALL_SLIDER, tall);
    DDX_Control(dx, IDC_OFFSET_SLIDER, offset);
    DDX_Control(dx, IDC_H_SLIDER, horizontal);
    DDX_Control(dx, IDC_H_END_SLIDER, horizontalEnd);
    DDX_Control(dx, IDC_COMBO, combo);
    DDX_Control(dx, IDC_ARROW_COMBO, arrowCombo);
}

// Handles only messages already queued and returns once the queue is empty; it never waits for new
// ones.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int Picture::Count(const RECT& r, COLORREF colour) const
{
    int n = 0;
    // The rectangle is clamped to the picture, so parts outside it are not counted. A rectangle
    // from x -5 to 10 counts columns 0 to 9.
    for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height, static_cast<int>(r.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width, static_cast<int>(r.right)); ++x)
            n += At(x, y) == colour;
    return n;
}

Picture Capture(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    Picture p;
    p.width = client.right;
    p.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = p.width;
    // A negative height gives a top-down DIB, so pixel (x, y) is at index y*width+x, the order At
    // relies on.
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = ::GetDC(window);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP dib = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, p.width, p.height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* quads = static_cast<const DWORD*>(bits);
    p.pixels.resize(static_cast<size_t>(p.width * p.height));
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = RGB((quads[i] >> 16) & 0xFF, (quads[i] >> 8) & 0xFF, quads[i] & 0xFF);
    ::SelectObject(mem, old);
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(window, screen);
    return p;
}

CRect RectInParent(HWND window)
{
    CRect r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void SaveScreenshot(HWND window, const char* name)
{
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, n);
    // The file is saved next to the test executable.
    file = file.substr(0, file.find_last_of("\\/") + 1) + name;
    kestra::test::CaptureClient(window).SavePng(file);
}

}  // namespace host
