/*
 * Paints a skinned combo box by keeping a vector of entries (icon, text, colour) aligned index for
 * index with the native list, which still owns selection and notifications. The closed face is
 * drawn into a memory context and copied out in one blit; list entries are owner-drawn, with the
 * hovered one highlighted. Hover is tracked whenever the list asks for its colours, and mouse down
 * and up toggle the pressed look of the drop button. Entries must be added and removed through
 * AddItem, InsertItem and RemoveItem, or the vector and the list drift apart.
 */
#include "controls/mycombobox.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>

#include "framework/resources.h"
#include "view/combo_face.h"

namespace {

CRect ToCRect(const kestra::PixelRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

// Only paint, erase and the left button are taken here; every other message falls through to
// CComboBox.
const MessageMap* CMyComboBox::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_PAINT, &CMyComboBox::OnPaint>(),
        Handle<WM_ERASEBKGND, &CMyComboBox::OnEraseBkgnd>(),
        Handle<WM_LBUTTONDOWN, &CMyComboBox::OnLButtonDown>(),
        Handle<WM_LBUTTONUP, &CMyComboBox::OnLButtonUp>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CComboBox>(rows);
    return &map;
}

CMyComboBox::CMyComboBox()
{
    // Built from the default border colour; SetColors deletes and rebuilds it.
    m_borderPen.CreatePen(PS_SOLID, 1, m_borderColour);
    m_font.CreateFont(15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"宋体");
}

CMyComboBox::~CMyComboBox()
{
    // Each entry's icon is loaded by this control and is destroyed only here or in RemoveItem.
    for (auto& item : m_items)
        if (item->icon)
            DestroyIcon(item->icon);
}

static HICON LoadItemIcon(UINT iconId)
{
    // An id of 0 means no icon; LR_DEFAULTSIZE loads it at the system icon size.
    return iconId ? static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0,
                                                  LR_DEFAULTSIZE))
                  : nullptr;
}

// The entry goes where the native list put it, and nowhere when the list
// refused it, so that entry i of the list is always m_items[i].
void CMyComboBox::KeepItem(int at, LPCWSTR text, UINT iconId, COLORREF textColour)
{
    // A refused string comes back as a negative error code, and an index past the end is dropped,
    // so a failed native insert adds nothing to the vector.
    if (at < 0 || at > ItemCount())
        return;
    m_items.insert(m_items.begin() + at, std::make_unique<ComboItem>(ComboItem{LoadItemIcon(iconId), text, textColour}));
}

void CMyComboBox::AddItem(const CString& text, UINT iconId, COLORREF textColour)
{
    // With a sorted list the native position may not be the end, so the vector entry goes wherever
    // AddString reports.
    KeepItem(AddString(text), text, iconId, textColour);
}

void CMyComboBox::InsertItem(int index, LPCWSTR text, UINT iconId, COLORREF textColour)
{
    // -1 appends, as in the native list.
    if (index < -1 || index > ItemCount())
        return;
    KeepItem(InsertString(index, text), text, iconId, textColour);
}

void CMyComboBox::RemoveItem(int index)
{
    // The native entry is deleted first, and the vector only changes once that succeeds, which
    // keeps both aligned.
    if (index < 0 || index >= ItemCount() || DeleteString(static_cast<UINT>(index)) == CB_ERR)
        return;
    if (m_items[static_cast<size_t>(index)]->icon)
        DestroyIcon(m_items[static_cast<size_t>(index)]->icon);
    m_items.erase(m_items.begin() + index);
}

void CMyComboBox::SetColors(COLORREF, COLORREF, COLORREF hoverFill, COLORREF fill, COLORREF border)
{
    m_hoverFillColour = hoverFill;
    m_fillColour = fill;
    m_borderColour = border;
    // The old pen must be deleted before the same CPen can hold a new one.
    m_borderPen.DeleteObject();
    m_borderPen.CreatePen(PS_SOLID, 1, border);
}

void CMyComboBox::SetItemFont(int height, const CString& faceName, int, COLORREF)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    // The zeroed LOGFONTW keeps the last character zero, so a long face name is cut at
    // LF_FACESIZE-1 and stays terminated.
    wcsncpy(lf.lfFaceName, faceName.GetString(), LF_FACESIZE - 1);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

CMyComboBox::PngImage::~PngImage()
{
    // The image goes first because it may still read from the stream.
    image.reset();
    if (stream)
        stream->Release();
}

std::unique_ptr<CMyComboBox::PngImage> CMyComboBox::LoadPngResource(UINT id, LPCWSTR type)
{
    DWORD size = 0;
    const void* bytes = kestra::fw::LoadResourceBytes(AfxGetResourceHandle(), type, MAKEINTRESOURCEW(id), 0, &size);
    if (!bytes || size == 0)
        return nullptr;
    // The resource bytes are copied into movable global memory, which CreateStreamOnHGlobal needs.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy)
        return nullptr;
    std::memcpy(GlobalLock(copy), bytes, size);
    GlobalUnlock(copy);
    auto png = std::make_unique<PngImage>();
    // The stream owns the copy and lives as long as the image, which may read
    // its data lazily.
    if (CreateStreamOnHGlobal(copy, TRUE, &png->stream) != S_OK) {
        GlobalFree(copy);
        return nullptr;
    }
    png->image.reset(Gdiplus::Image::FromStream(png->stream));
    // On failure the PngImage destructor releases the stream, which frees the copy it owns.
    if (!png->image || png->image->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return png;
}

void CMyComboBox::SetButtonImages(UINT pressedPngId, UINT normalPngId)
{
    m_buttonPressedImage = LoadPngResource(pressedPngId, L"PNG");
    m_buttonImage = LoadPngResource(normalPngId, L"PNG");
    // Both images or neither: DrawFace uses the pressed image whenever the normal one is set.
    if (!m_buttonPressedImage || !m_buttonImage) {
        m_buttonPressedImage.reset();
        m_buttonImage.reset();
    }
}

void CMyComboBox::InvalidateFace()
{
    CRect r;
    // The window rectangle in client coordinates, grown by two pixels, also covers the border just
    // outside the client area.
    GetWindowRect(&r);
    ScreenToClient(&r);
    r.InflateRect(2, 2);
    // No erase, since OnEraseBkgnd erases nothing anyway.
    InvalidateRect(&r, FALSE);
}

void CMyComboBox::DrawItemText(CDC* dc, const CString& text, COLORREF colour, CRect rect)
{
    dc->SetTextColor(colour);
    // Text too wide for the rectangle is cut with an ellipsis on its single line.
    dc->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CMyComboBox::DrawFace(CDC* paint)
{
    CRect r;
    GetClientRect(&r);
    const kestra::ComboFace face = kestra::ComboFaceLayout({r.left, r.top, r.right, r.bottom});
    // The canvas and the brush are declared before the context that holds
    // them, so they outlive their selection; the selections are also put back
    // outright before either is deleted (a selected object cannot be deleted
    // and would leak on every paint).
    CBitmap canvas;
    CBrush fill(m_fillColour);
    CDC mem;
    mem.CreateCompatibleDC(paint);
    mem.SetMapMode(paint->GetMapMode());
    canvas.CreateCompatibleBitmap(paint, r.Width(), r.Height());
    mem.SelectObject(&canvas);
    mem.SelectObject(&m_borderPen);
    mem.SelectObject(&fill);
    mem.Rectangle(&r);
    // With no selection, or a selection the vector does not hold, the face is only the bordered
    // fill, with no text and no button.
    const int sel = GetCurSel();
    if (sel >= 0 && sel < ItemCount()) {
        const ComboItem& item = *m_items[static_cast<size_t>(sel)];
        mem.SetBkMode(TRANSPARENT);
        mem.SelectObject(&m_font);
        DrawItemText(&mem, item.text, item.textColour, ToCRect(face.text));
        if (m_buttonImage) {
            const kestra::PixelRect& b = face.buttonImage;
            Gdiplus::Graphics g(mem.GetSafeHdc());
            g.DrawImage(m_pressed ? m_buttonPressedImage->image.get() : m_buttonImage->image.get(),
                        static_cast<INT>(b.left), static_cast<INT>(b.top), static_cast<INT>(b.Width()),
                        static_cast<INT>(b.Height()));
        } else {
            CRect button = ToCRect(face.button);
            mem.DrawFrameControl(&button, DFC_SCROLL,
                                 DFCS_SCROLLDOWN | DFCS_FLAT | DFCS_MONO | (m_pressed ? DFCS_PUSHED : 0));
        }
    }
    // The whole face reaches the screen in one copy, so no half-drawn state is ever shown.
    paint->BitBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
    mem.RestoreSelections();
    mem.DeleteDC();
}

void CMyComboBox::OnPaint()
{
    CPaintDC dc(this);
    DrawFace(&dc);
}

void CMyComboBox::OnLButtonDown(UINT, CPoint)
{
    // The pressed state is set and the face invalidated before the native handler opens the list.
    m_pressed = TRUE;
    InvalidateFace();
    Default();
}

void CMyComboBox::OnLButtonUp(UINT, CPoint)
{
    m_pressed = FALSE;
    InvalidateFace();
    Default();
}

void CMyComboBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    // Every entry is 30 pixels high, whatever its text or font.
    item->itemHeight = 30;
    item->itemWidth = 400;
}

void CMyComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item->CtlType != ODT_COMBOBOX)
        return;
    CDC dc;
    dc.Attach(item->hDC);
    // itemID is checked against the vector in DrawListItem, so an entry the native list has and
    // the vector lacks is skipped.
    DrawListItem(item->itemState, CRect(item->rcItem), &dc, static_cast<int>(item->itemID));
    dc.Detach();
}

void CMyComboBox::DrawListItem(UINT state, const CRect& rect, CDC* dc, int id)
{
    if (id < 0 || id >= ItemCount())
        return;
    dc->SetBkMode(TRANSPARENT);
    // The selected entry's text also shows on the closed face, so that face is repainted with it.
    if (state & ODS_SELECTED)
        InvalidateFace();
    if (id == m_hoverItem) {
        CPen outline(PS_SOLID, 1, RGB(141, 178, 227));
        CBrush fill(m_hoverFillColour);
        dc->SelectObject(&outline);
        dc->SelectObject(&fill);
        dc->RoundRect(&rect, CPoint(5, 5));
        // Selections are put back before the local pen and brush are destroyed at the end of the
        // block.
        dc->RestoreSelections();
    } else {
        dc->FillSolidRect(&rect, m_fillColour);
    }
    dc->SelectObject(&m_font);
    CRect text = rect;
    // Text starts at a fixed offset from the left, not at the entry rectangle's own left edge.
    text.left = kestra::COMBO_TEXT_LEFT;
    const ComboItem& item = *m_items[static_cast<size_t>(id)];
    DrawItemText(dc, item.text, item.textColour, text);
    dc->RestoreSelections();
}

void CMyComboBox::TrackHover(HWND list)
{
    // lParam of WM_CTLCOLORLISTBOX is the drop-down list's window, queried here directly.
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (count == LB_ERR)
        return;
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(list, &cursor);
    int hit = -1;
    // The first entry whose rectangle holds the cursor wins; with none, hit stays -1.
    for (int i = 0; i < count && hit < 0; ++i) {
        RECT r;
        if (::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) != LB_ERR
            && ::PtInRect(&r, cursor))
            hit = i;
    }
    // MoveHover updates both hover fields and returns the entries whose look changed.
    const kestra::HoverRepaint repaint = kestra::MoveHover(m_hoverItem, m_prevHoverItem, hit);
    for (int entry : {repaint.oldEntry, repaint.newEntry}) {
        RECT r;
        // The old entry may have gone from the list meanwhile: no rectangle, no repaint.
        if (entry != kestra::COMBO_NO_HOVER
            && ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
            ::InvalidateRect(list, &r, TRUE);
    }
}

LRESULT CMyComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list asks for its colours each time it paints, which gives a chance to follow the cursor
    // without hooking the list.
    if (message == WM_CTLCOLORLISTBOX)
        TrackHover(reinterpret_cast<HWND>(lParam));
    return CComboBox::WindowProc(message, wParam, lParam);
}
