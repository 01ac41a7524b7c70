#include "controls/newsliderctrl.h"

const MessageMap* CNewSliderCtrl::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_PAINT, &CNewSliderCtrl::OnPaint>(),
        Handle<WM_MOUSEMOVE, &CNewSliderCtrl::OnMouseMove>(),
        Handle<WM_ERASEBKGND, &CNewSliderCtrl::OnEraseBkgnd>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CSliderCtrl>(rows);
    return &map;
}

CNewSliderCtrl::~CNewSliderCtrl() { FreeTrackImages(); }

void CNewSliderCtrl::SetThumbImage(UINT bitmapId, int frameWidth, int frameHeight)
{
    if (m_thumbWnd.GetSafeHwnd() || bitmapId == 0)
        return;
    m_thumbWnd.Create(WS_CHILD | WS_VISIBLE, this, 0);
    m_thumbWnd.SetImage(bitmapId, frameWidth, frameHeight);
    m_thumbWnd.SetForwardMouse(TRUE);
}

void CNewSliderCtrl::SetTrackImages(UINT afterBitmapId, UINT beforeBitmapId)
{
    FreeTrackImages();
    m_trackAfter = std::make_unique<CNewSliderItem>(afterBitmapId, 0, 0);
    m_trackBefore = std::make_unique<CNewSliderItem>(beforeBitmapId, 0, 0);
    SetWindowPos(nullptr, 0, 0, m_trackBefore->GetBitmapWidth(), m_trackBefore->GetBitmapHeight(),
                 SWP_NOMOVE | SWP_NOACTIVATE);
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CNewSliderCtrl::FreeTrackImages()
{
    m_trackBefore.reset();
    m_trackAfter.reset();
}

void CNewSliderCtrl::GetThumbWindowRect(CRect& rect) const
{
    CRect native;
    GetThumbRect(&native);
    CRect own;
    if (m_thumbWnd.GetSafeHwnd())
        m_thumbWnd.GetClientRect(&own);
    const int w = own.Width();
    const int h = own.Height();
    if (IsVertical()) {
        rect.left = native.left + (native.Width() - w) / 2 + m_thumbOffset;
        rect.top = native.top + (native.Height() - h) / 2;
    } else {
        rect.left = native.left + (native.Width() - w) / 2;
        rect.top = m_thumbOffset;
    }
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

void CNewSliderCtrl::DrawTrack(CDC* dc, BOOL fromPaint)
{
    if (!m_thumbWnd.GetSafeHwnd() || !m_trackBefore || !m_trackAfter)
        return;
    CRect k;
    GetClientRect(&k);
    CRect t;
    GetThumbWindowRect(t);
    if (IsVertical()) {
        const int split = fromPaint ? t.bottom : t.top;
        m_trackBefore->Draw(dc, 0, 0, k.Width(), split, 0, 0);
        m_trackAfter->Draw(dc, 0, t.bottom, k.Width(), k.bottom - t.bottom, 0, t.bottom);
    } else {
        const int split = fromPaint ? t.right : t.left;
        m_trackBefore->Draw(dc, 0, 0, split, k.Height(), 0, 0);
        m_trackAfter->Draw(dc, t.right, 0, k.right - t.right, k.Height(), t.right, 0);
    }
    if (fromPaint) {
        m_thumbWnd.MoveWindow(&t, FALSE);
        m_thumbWnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void CNewSliderCtrl::OnPaint()
{
    CPaintDC dc(this);
    DrawTrack(&dc, TRUE);
}

void CNewSliderCtrl::OnMouseMove(UINT flags, CPoint point)
{
    {
        CClientDC dc(this);
        DrawTrack(&dc, FALSE);
    }
    Default();
}
