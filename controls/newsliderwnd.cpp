/*
 * Shows one frame of a strip as the thumb window's whole picture and, while forwarding is on,
 * hands its mouse input to the parent trackbar in the parent's coordinates. The trackbar then sees
 * a press on the picture as a press at that point of its own. Presses and releases go on to the
 * window's default handling after the trackbar has handled them. Moves go only to the parent. The
 * strip is held by shared pointer, so several thumbs can show one loaded bitmap.
 */
#include "controls/newsliderwnd.h"

const MessageMap* CNewSliderWnd::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_ERASEBKGND, &CNewSliderWnd::OnEraseBkgnd>(),
        Handle<WM_MOUSEMOVE, &CNewSliderWnd::OnMouseMove>(),
        Handle<WM_LBUTTONDOWN, &CNewSliderWnd::OnLButtonDown>(),
        Handle<WM_LBUTTONUP, &CNewSliderWnd::OnLButtonUp>(),
        Handle<WM_LBUTTONDBLCLK, &CNewSliderWnd::OnLButtonDblClk>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CWnd>(rows);
    return &map;
}

BOOL CNewSliderWnd::Create(DWORD style, CWnd* parent, UINT id, const CRect& rect)
{
    // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which OnLButtonDblClk
    // passes on as a plain press.
    LPCWSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
    return CWnd::Create(cls, L"", style, rect, parent, id);
}

void CNewSliderWnd::SetImage(UINT bitmapId, int frameWidth, int frameHeight)
{
    SetImage(std::make_shared<CNewSliderItem>(bitmapId, frameWidth, frameHeight));
}

void CNewSliderWnd::SetImage(std::shared_ptr<CNewSliderItem> strip)
{
    m_strip = std::move(strip);
    if (!m_strip) return;
    CRect own;
    GetClientRect(&own);
    // The window is resized to one frame only when its size differs, so setting the same strip
    // again just repaints it. A null strip leaves the size and picture as they were.
    if (own.Width() != m_strip->GetFrameWidth() || own.Height() != m_strip->GetFrameHeight())
        SetWindowPos(nullptr, 0, 0, m_strip->GetFrameWidth(), m_strip->GetFrameHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
}

BOOL CNewSliderWnd::OnEraseBkgnd(CDC* dc)
{
    // All painting happens here. Returning TRUE marks the background as erased, so the frame drawn
    // is the window's whole look.
    if (m_strip)
        m_strip->DrawFrame(dc, m_frame);
    return TRUE;
}

void CNewSliderWnd::Forward(UINT message, UINT flags, CPoint point)
{
    if (!m_forwardMouse)
        return;
    // The point is mapped from this window's client coordinates into the parent's. For example, a
    // press at (3, 4) on a thumb placed at (40, 2) reaches the trackbar as (43, 6). SendMessageW
    // returns only after the trackbar has handled it, before Default runs.
    HWND slider = ::GetParent(m_hWnd);
    ::MapWindowPoints(m_hWnd, slider, &point, 1);
    ::SendMessageW(slider, message, flags, MAKELPARAM(point.x, point.y));
}

void CNewSliderWnd::OnMouseMove(UINT flags, CPoint point) { Forward(WM_MOUSEMOVE, flags, point); }

void CNewSliderWnd::OnLButtonDown(UINT flags, CPoint point)
{
    Forward(WM_LBUTTONDOWN, flags, point);
    Default();
}

// The window's class takes double clicks, the trackbar's does not: a second
// quick press on the picture is a press as any other to the trackbar.
void CNewSliderWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    Forward(WM_LBUTTONDOWN, flags, point);
    Default();
}

void CNewSliderWnd::OnLButtonUp(UINT flags, CPoint point)
{
    Forward(WM_LBUTTONUP, flags, point);
    Default();
}
