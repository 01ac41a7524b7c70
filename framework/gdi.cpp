/*
 * Implements the GDI wrappers. An object wrapper holds one handle at most: Attach fills only an
 * empty wrapper, so each Create and Load method deletes the old handle first. Resource bitmaps
 * come from a packed SKIN or a plain bitmap resource and become 32-bit DIB sections where they
 * can. A device context remembers the first object of each kind that SelectObject replaced and
 * selects it back before the context is deleted, released, ended or detached; Ownership says which
 * of those ends applies.
 */
#include "framework/gdi.h"

#include "framework/resources.h"
#include "framework/wnd.h"
#include "view/packed_bitmap.h"

BOOL CGdiObject::Attach(HGDIOBJ handle) noexcept
{
    // A held handle is never overwritten; callers free it with DeleteObject first.
    if (m_hObject || !handle) return FALSE;
    m_hObject = handle;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() noexcept
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() noexcept
{
    if (!m_hObject) return FALSE;
    // Detached first, so the wrapper is empty even when the delete fails.
    const BOOL ok = ::DeleteObject(Detach());
    return ok;
}

BOOL CBitmap::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEW(id)); }

BITMAPINFO TopDownDibInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes rows run top-down: 16 by 8 gives biHeight -8.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

namespace {

// The picture as a 32-bit DIB section. Under Wine, selecting a bitmap made
// compatible with the screen into a memory DC asks its server about the
// display three times, and owner-drawn controls select their pictures at
// every paint (a thousand controls in the main window); a DIB section is
// selected without a call and blits the same pixels. Monochrome pictures
// keep what LoadBitmap makes: blitting them takes the DC's colours.
HBITMAP ScreenBitmap(const BITMAPINFO* info, const void* bits)
{
    const BITMAPINFOHEADER& header = info->bmiHeader;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = nullptr;
    // Only colour pictures with a positive width get a section; the source's biHeight may be
    // positive (bottom-up) or negative (top-down), and its size is the row count. SetDIBits
    // converts the source rows into the section; if it copies none the section is dropped.
    if (header.biBitCount > 1 && header.biWidth > 0 && header.biHeight != 0) {
        const int rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        const BITMAPINFO target = TopDownDibInfo(header.biWidth, rows);
        void* pixels = nullptr;
        bitmap = ::CreateDIBSection(screen, &target, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (bitmap && ::SetDIBits(screen, bitmap, 0, static_cast<UINT>(rows), bits, info, DIB_RGB_COLORS) == 0) {
            ::DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    // Monochrome pictures, and any whose section failed, become a device bitmap through
    // CreateDIBitmap.
    if (!bitmap)
        bitmap = ::CreateDIBitmap(screen, &header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

// Where a packed DIB's pixels start: after its header and colour table.
size_t DibBitsOffset(const BITMAPINFOHEADER& header)
{
    // With biClrUsed 0 a picture of 8 bits or fewer has a full table: an 8-bit one with a 40-byte
    // header starts its pixels at 40 + 256 * 4 = 1064.
    size_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount <= 8)
        colours = size_t{1} << header.biBitCount;
    size_t offset = header.biSize + colours * sizeof(RGBQUAD);
    // Only the plain 40-byte header keeps its three colour masks after itself; larger headers hold
    // them inside.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER))
        offset += 3 * sizeof(DWORD);
    return offset;
}

}  // namespace

HBITMAP LoadResourceBitmap(HINSTANCE module, LPCWSTR name)
{
    if (HRSRC found = ::FindResourceW(module, name, L"SKIN")) {
        HGLOBAL loaded = ::LoadResource(module, found);
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        kestra::UnpackedDib dib;
        // A SKIN that is found but won't unpack gives null; the plain bitmap resource is then not
        // tried.
        if (!data || !kestra::UnpackBitmap(static_cast<const uint8_t*>(data), ::SizeofResource(module, found), dib))
            return nullptr;
        // Run-length coded rows included.
        return ScreenBitmap(reinterpret_cast<const BITMAPINFO*>(dib.info.data()), dib.bits.data());
    }
    // A bitmap resource is a packed DIB: header, colour table, then pixels, with no file header.
    HRSRC found = ::FindResourceW(module, name, MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* data = static_cast<const uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return ::LoadBitmapW(module, name);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
    const size_t offset = DibBitsOffset(info->bmiHeader);
    // A header smaller than BITMAPINFOHEADER, or no pixels after header and table, leaves the work
    // to LoadBitmapW.
    if (info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || offset >= size)
        return ::LoadBitmapW(module, name);
    return ScreenBitmap(info, data + offset);
}

BOOL CBitmap::LoadBitmap(LPCWSTR name)
{
    DeleteObject();
    return Attach(LoadResourceBitmap(AfxGetResourceHandle(), name));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    DeleteObject();
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    DeleteObject();
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

CSize CBitmap::GetSize() const noexcept
{
    BITMAP info{};
    if (!m_hObject || !GetBitmap(&info)) return CSize();
    return CSize(info.bmWidth, info.bmHeight);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCWSTR faceName)
{
    DeleteObject();
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font)
{
    DeleteObject();
    return font ? Attach(::CreateFontIndirectW(font)) : FALSE;
}

BOOL CFont::CreatePointFont(int pointSizeTenths, LPCWSTR faceName, CDC* dc)
{
    // A screen context is taken only when none is given, and only for its vertical resolution.
    HDC screen = dc ? nullptr : ::GetDC(nullptr);
    const HDC target = dc ? dc->m_hDC : screen;
    LOGFONTW font{};
    font.lfCharSet = DEFAULT_CHARSET;
    // Tenths of a point to logical units of the context, rounded.
    font.lfHeight = -::MulDiv(pointSizeTenths, ::GetDeviceCaps(target, LOGPIXELSY), 720);
    // A longer name is cut to LF_FACESIZE - 1 characters plus the terminator.
    if (faceName) ::lstrcpynW(font.lfFaceName, faceName, LF_FACESIZE);
    if (screen) ::ReleaseDC(nullptr, screen);
    return CreateFontIndirect(&font);
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    DeleteObject();
    return Attach(::CreateSolidBrush(colour));
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    DeleteObject();
    return Attach(::CreatePen(style, width, colour));
}

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b)
{
    DeleteObject();
    return Attach(::CreateRectRgn(l, t, r, b));
}

BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    DeleteObject();
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
}

CDC::~CDC()
{
    // Only a context this wrapper created is deleted here; DeleteDC puts the selections back
    // first.
    if (m_ownership == Ownership::Deleted) {
        DeleteDC();
    } else {
        // Derived contexts release themselves; a borrowed one is only restored.
        RestoreSelections();
    }
}

BOOL CDC::Attach(HDC dc) noexcept
{
    if (m_hDC || !dc) return FALSE;
    m_hDC = dc;
    m_ownership = Ownership::Borrowed;
    return TRUE;
}

HDC CDC::Detach() noexcept
{
    // Selections go back first, since afterwards the wrapper no longer knows the context; Borrowed
    // keeps later destruction from freeing anything.
    RestoreSelections();
    HDC dc = m_hDC;
    m_hDC = nullptr;
    m_ownership = Ownership::Borrowed;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* reference)
{
    if (m_hDC) return FALSE;
    // A null reference makes a memory context compatible with the screen. Ownership is Deleted
    // even when creation fails; DeleteDC then finds no context and returns FALSE.
    m_hDC = ::CreateCompatibleDC(reference ? reference->m_hDC : nullptr);
    m_ownership = Ownership::Deleted;
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() noexcept
{
    if (!m_hDC || m_ownership != Ownership::Deleted) return FALSE;
    RestoreSelections();
    const BOOL ok = ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_ownership = Ownership::Borrowed;
    return ok;
}

namespace {
int SlotOf(HGDIOBJ object) noexcept
{
    // Slots index m_original: 0 bitmap, 1 font, 2 either kind of pen, 3 brush; regions and
    // anything else give -1 and are not tracked.
    switch (::GetObjectType(object)) {
    case OBJ_BITMAP: return 0;
    case OBJ_FONT: return 1;
    case OBJ_PEN: case OBJ_EXTPEN: return 2;
    case OBJ_BRUSH: return 3;
    default: return -1;
    }
}
}  // namespace

HGDIOBJ CDC::SelectObject(HGDIOBJ object) noexcept
{
    if (!m_hDC || !object) return nullptr;
    HGDIOBJ previous = ::SelectObject(m_hDC, object);
    const int slot = SlotOf(object);
    // Only the first object replaced per slot is kept: selecting pen A then pen B and restoring
    // puts back the pen from before A. A failed selection records nothing and returns null rather
    // than HGDI_ERROR.
    if (slot >= 0 && previous && previous != HGDI_ERROR && !m_original[slot]) m_original[slot] = previous;
    return previous == HGDI_ERROR ? nullptr : previous;
}

void CDC::RestoreSelections() noexcept
{
    for (HGDIOBJ& original : m_original) {
        if (original && m_hDC) ::SelectObject(m_hDC, original);
        original = nullptr;
    }
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) noexcept
{
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) noexcept
{
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) noexcept
{
    const COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF colour) noexcept
{
    // Width and height become right and bottom: (10, 20, 5, 5) fills from 10,20 to 15,25.
    const CRect r(x, y, x + w, y + h);
    FillSolidRect(&r, colour);
}

CPoint CDC::MoveTo(int x, int y) noexcept
{
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) noexcept
{
    return ::DrawTextW(m_hDC, text.GetString(), text.GetLength(), rect, format);
}

int CDC::DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) noexcept
{
    return ::DrawTextW(m_hDC, text, count, rect, format);
}

BOOL CDC::TextOut(int x, int y, const CString& text) noexcept
{
    return ::TextOutW(m_hDC, x, y, text.GetString(), text.GetLength());
}

CSize CDC::GetTextExtent(const CString& text) const noexcept
{
    SIZE s{};
    ::GetTextExtentPoint32W(m_hDC, text.GetString(), text.GetLength(), &s);
    return CSize(s);
}

CPaintDC::CPaintDC(CWnd* window)
{
    m_hWndOwner = window ? window->GetSafeHwnd() : nullptr;
    // Painted keeps ~CDC from deleting the context; this class ends the paint itself.
    m_hDC = ::BeginPaint(m_hWndOwner, &m_ps);
    m_ownership = Ownership::Painted;
}

CPaintDC::~CPaintDC()
{
    // Runs before ~CDC: selections go back before EndPaint, and the emptied wrapper then leaves
    // ~CDC nothing to do.
    RestoreSelections();
    if (m_hWndOwner) ::EndPaint(m_hWndOwner, &m_ps);
    m_hDC = nullptr;
    m_ownership = Ownership::Borrowed;
}

CClientDC::CClientDC(CWnd* window)
{
    m_hWndOwner = window ? window->GetSafeHwnd() : nullptr;
    // A null window gives the screen's context, released again with a null window.
    m_hDC = ::GetDC(m_hWndOwner);
    m_ownership = Ownership::Released;
}

CWindowDC::CWindowDC(CWnd* window)
{
    m_hWndOwner = window ? window->GetSafeHwnd() : nullptr;
    m_hDC = ::GetWindowDC(m_hWndOwner);
    m_ownership = Ownership::Released;
}

void CDC::ReleaseToWindow() noexcept
{
    RestoreSelections();
    // Selections go back while the context is still held, since it may not be used after
    // ReleaseDC; the cleared state leaves ~CDC nothing to restore.
    if (m_hDC) ::ReleaseDC(m_hWndOwner, m_hDC);
    m_hDC = nullptr;
    m_ownership = Ownership::Borrowed;
}
