#include "controls/mycombobox.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>

#include "framework/resources.h"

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
    m_borderPen.CreatePen(PS_SOLID, 1, m_borderColour);
    m_font.CreateFont(15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"宋体");
}

CMyComboBox::~CMyComboBox()
{
    for (auto& item : m_items)
        if (item->icon)
            DestroyIcon(item->icon);
}

static HICON LoadItemIcon(UINT iconId)
{
    return iconId ? static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0,
                                                  LR_DEFAULTSIZE))
                  : nullptr;
}

void CMyComboBox::AddItem(const CString& text, UINT iconId, COLORREF textColour)
{
    m_items.push_back(std::make_unique<ComboItem>(ComboItem{LoadItemIcon(iconId), text, textColour}));
    AddString(text);
}

void CMyComboBox::InsertItem(int index, LPCWSTR text, UINT iconId, COLORREF textColour)
{
    if (index < 0 || index > ItemCount())
        return;
    m_items.insert(m_items.begin() + index,
                   std::make_unique<ComboItem>(ComboItem{LoadItemIcon(iconId), text, textColour}));
    InsertString(index, text);
}

void CMyComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    DeleteString(static_cast<UINT>(index));
    if (m_items[static_cast<size_t>(index)]->icon)
        DestroyIcon(m_items[static_cast<size_t>(index)]->icon);
    m_items.erase(m_items.begin() + index);
}

void CMyComboBox::SetColors(COLORREF, COLORREF, COLORREF hoverFill, COLORREF fill, COLORREF border)
{
    m_hoverFillColour = hoverFill;
    m_fillColour = fill;
    m_borderColour = border;
    m_borderPen.DeleteObject();
    m_borderPen.CreatePen(PS_SOLID, 1, border);
}

void CMyComboBox::SetItemFont(int height, const CString& faceName, int, COLORREF)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    wcsncpy(lf.lfFaceName, faceName.GetString(), LF_FACESIZE - 1);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
}

std::unique_ptr<Gdiplus::Image> CMyComboBox::LoadPngResource(UINT id, LPCWSTR type)
{
    DWORD size = 0;
    const void* bytes = kestra::fw::LoadResourceBytes(AfxGetResourceHandle(), type, MAKEINTRESOURCEW(id), 0, &size);
    if (!bytes || size == 0)
        return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy)
        return nullptr;
    std::memcpy(GlobalLock(copy), bytes, size);
    GlobalUnlock(copy);
    IStream* stream = nullptr;
    // The stream frees the copy when the image lets go of it.
    if (CreateStreamOnHGlobal(copy, TRUE, &stream) != S_OK) {
        GlobalFree(copy);
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return image;
}

void CMyComboBox::SetButtonImages(UINT pressedPngId, UINT normalPngId)
{
    m_buttonPressedImage = LoadPngResource(pressedPngId, L"PNG");
    m_buttonImage = LoadPngResource(normalPngId, L"PNG");
    if (!m_buttonPressedImage || !m_buttonImage) {
        m_buttonPressedImage.reset();
        m_buttonImage.reset();
    }
}

void CMyComboBox::InvalidateFace()
{
    CRect r;
    GetWindowRect(&r);
    ScreenToClient(&r);
    r.InflateRect(2, 2);
    InvalidateRect(&r, FALSE);
}

void CMyComboBox::DrawItemText(CDC* dc, const CString& text, COLORREF colour, CRect rect)
{
    dc->SetTextColor(colour);
    dc->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CMyComboBox::DrawFace(CDC* paint)
{
    CRect r;
    GetClientRect(&r);
    CDC mem;
    mem.CreateCompatibleDC(paint);
    mem.SetMapMode(paint->GetMapMode());
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(paint, r.Width(), r.Height());
    mem.SelectObject(&canvas);
    CBrush fill(m_fillColour);
    mem.SelectObject(&m_borderPen);
    mem.SelectObject(&fill);
    mem.Rectangle(&r);
    const int sel = GetCurSel();
    if (sel >= 0 && sel < ItemCount()) {
        const ComboItem& item = *m_items[static_cast<size_t>(sel)];
        mem.SetBkMode(TRANSPARENT);
        mem.SelectObject(&m_font);
        CRect text = r;
        text.left = 5;
        DrawItemText(&mem, item.text, item.textColour, text);
        CRect button = r;
        button.left = r.right - 22;
        if (m_buttonImage) {
            Gdiplus::Graphics g(mem.GetSafeHdc());
            g.DrawImage(m_pressed ? m_buttonPressedImage.get() : m_buttonImage.get(), static_cast<INT>(button.left),
                        static_cast<INT>(button.top + 1), static_cast<INT>(button.Width()),
                        static_cast<INT>(button.Height() - 2));
        } else {
            mem.DrawFrameControl(&button, DFC_SCROLL,
                                 DFCS_SCROLLDOWN | DFCS_FLAT | DFCS_MONO | (m_pressed ? DFCS_PUSHED : 0));
        }
    }
    paint->BitBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
}

void CMyComboBox::OnPaint()
{
    CPaintDC dc(this);
    DrawFace(&dc);
}

void CMyComboBox::OnLButtonDown(UINT, CPoint)
{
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
    item->itemHeight = 30;
    item->itemWidth = 400;
}

void CMyComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item->CtlType != ODT_COMBOBOX)
        return;
    CDC dc;
    dc.Attach(item->hDC);
    DrawListItem(item->itemState, CRect(item->rcItem), &dc, static_cast<int>(item->itemID));
    dc.Detach();
}

void CMyComboBox::DrawListItem(UINT state, const CRect& rect, CDC* dc, int id)
{
    if (id < 0 || id >= ItemCount())
        return;
    dc->SetBkMode(TRANSPARENT);
    if (state & ODS_SELECTED)
        InvalidateFace();
    if (id == m_hoverItem) {
        CPen outline(PS_SOLID, 1, RGB(141, 178, 227));
        CBrush fill(m_hoverFillColour);
        dc->SelectObject(&outline);
        dc->SelectObject(&fill);
        dc->RoundRect(&rect, CPoint(5, 5));
        dc->RestoreSelections();
    } else {
        dc->FillSolidRect(&rect, m_fillColour);
    }
    dc->SelectObject(&m_font);
    CRect text = rect;
    text.left = 5;
    const ComboItem& item = *m_items[static_cast<size_t>(id)];
    DrawItemText(dc, item.text, item.textColour, text);
    dc->RestoreSelections();
}

void CMyComboBox::TrackHover(HWND list)
{
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (count == LB_ERR)
        return;
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(list, &cursor);
    for (int i = 0; i < count; ++i) {
        RECT r;
        ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        if (!::PtInRect(&r, cursor))
            continue;
        m_prevHoverItem = m_hoverItem;
        m_hoverItem = i;
        if (m_prevHoverItem == m_hoverItem)
            return;
        if (m_prevHoverItem != NO_HOVER) {
            RECT old;
            ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(m_prevHoverItem), reinterpret_cast<LPARAM>(&old));
            ::InvalidateRect(list, &old, TRUE);
        }
        ::InvalidateRect(list, &r, TRUE);
        return;
    }
}

LRESULT CMyComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORLISTBOX)
        TrackHover(reinterpret_cast<HWND>(lParam));
    return CComboBox::WindowProc(message, wParam, lParam);
}
