/*
 * Captures a window's client area into a ClientPixels buffer of 32-bit BGRX values, one per pixel
 * in top-down rows. It reads single pixels back as COLORREF and writes the buffer as an 8-bit RGB
 * PNG whose zlib stream holds only stored, uncompressed blocks. CaptureClient forces a synchronous
 * repaint before copying from the window's DC, so the buffer shows what the window has just drawn.
 * The remaining helpers find a dialog child in its parent's client coordinates and post a left
 * click to its centre.
 */
#include "window_pixels.h"

#include "framework/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kestra::test {

COLORREF ClientPixels::At(int x, int y) const
{
    // Coordinates out of range, including every coordinate on an empty capture, give CLR_INVALID
    // instead of indexing the buffer.
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const uint32_t p = bgrx[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // The DIB holds bytes B, G, R, X, so the little-endian word keeps red in bits 16 to 23; for
    // example 0x00336699 becomes RGB(0x33, 0x66, 0x99).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

namespace {

// The CRC-32 used by PNG chunks, computed bit by bit with the reflected polynomial; the inversions
// at entry and exit mean the default 0 starts a fresh checksum.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only for a set bit, with no branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends v most significant byte first, as PNG requires: 0x01020304 gives 01 02 03 04.
void Be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Writes one PNG chunk: the big-endian data length, then the type and data, then a CRC that covers
// the type and data but not the length.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    Be32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Be32(png, Crc(body.data(), body.size()));
}

}  // namespace

bool ClientPixels::SavePng(const std::string& path) const
{
    std::vector<uint8_t> raw;
    // Each row takes one filter byte plus three bytes per pixel, so 2 by 2 pixels need 2 * (1 + 6)
    // = 14 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        // Filter type 0 (none) on every row keeps the bytes as the plain RGB values.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = At(x, y);
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    // zlib stream of stored blocks
    std::vector<uint8_t> z = {0x78, 0x01};
    // Adler-32 of the uncompressed bytes, which zlib places after the blocks; a starts at 1 and
    // both sums stay modulo 65521.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // The at == 0 clause makes an empty image still emit one final block of length 0. Stored
    // blocks hold at most 65535 bytes, so 100000 bytes give one block of 65535 and then a final
    // block of 34465.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        // In the block header byte, bit 0 marks the final block and the zero type bits select a
        // stored block.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // LEN and NLEN are each little-endian, and NLEN is the one's complement of LEN, as stored
        // blocks require.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) break;
    }
    // The Adler-32 value is written big-endian, with b in the high half.
    Be32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(width));
    Be32(ihdr, static_cast<uint32_t>(height));
    // Bit depth 8 and colour type 2 (RGB), followed by compression, filter and interlace methods
    // that are all 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Success needs both a complete write and a clean close, because buffered data can still fail
    // at fclose.
    return std::fclose(f) == 0 && ok;
}

// RDW_UPDATENOW paints the window and its children before RedrawWindow returns, and GdiFlush sends
// out batched GDI calls, so the copy sees finished drawing. An empty client area returns a capture
// with its size set but no pixels.
ClientPixels CaptureClient(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::GdiFlush();
    RECT client{};
    ::GetClientRect(window, &client);
    ClientPixels shot;
    // GetClientRect always reports left and top as 0, so right and bottom are the width and
    // height.
    shot.width = client.right;
    shot.height = client.bottom;
    if (shot.width <= 0 || shot.height <= 0) return shot;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    // A negative height makes the DIB top-down, so row 0 is the top row, which matches the
    // indexing in At.
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(window);
    HBITMAP dib = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, dib);
    ::BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    shot.bgrx.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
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

RECT ChildRect(HWND parent, int id)
{
    RECT r{};
    HWND child = ::GetDlgItem(parent, id);
    if (!child) return r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void PostClick(HWND parent, int id)
{
    HWND child = ::GetDlgItem(parent, id);
    RECT r{};
    ::GetClientRect(child, &r);
    // The click lands at the child's client centre, so an 80 by 24 control gets (40, 12). Both
    // messages are posted and take effect only when the child's thread pumps its queue.
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    ::PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(child, WM_LBUTTONUP, 0, at);
}

}  // namespace kestra::test
