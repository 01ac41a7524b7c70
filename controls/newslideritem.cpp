#include "controls/newslideritem.h"

CNewSliderItem::CNewSliderItem(UINT bitmapId, int frameWidth, int frameHeight)
{
    // Our own skin bitmaps are always there; a missing one leaves an empty
    // strip that draws nothing rather than a crash.
    if (m_bitmap.LoadBitmap(bitmapId))
        m_bitmap.GetBitmap(&m_bitmapInfo);
    m_memDC.CreateCompatibleDC(nullptr);
    if (m_bitmap.GetSafeHandle())
        m_memDC.SelectObject(&m_bitmap);
    m_frameWidth = frameWidth ? frameWidth : m_bitmapInfo.bmWidth;
    m_frameHeight = frameHeight ? frameHeight : m_bitmapInfo.bmHeight;
    m_vertical = m_bitmapInfo.bmHeight >= m_bitmapInfo.bmWidth;
    if (m_frameWidth > 0 && m_frameHeight > 0)
        m_frameCount = m_vertical ? m_bitmapInfo.bmHeight / m_frameHeight : m_bitmapInfo.bmWidth / m_frameWidth;
}

BOOL CNewSliderItem::Draw(CDC* dc, int x, int y, int cx, int cy, int srcX, int srcY)
{
    if (!dc)
        return FALSE;
    return dc->BitBlt(x, y, cx ? cx : m_bitmapInfo.bmWidth, cy ? cy : m_bitmapInfo.bmHeight, &m_memDC, srcX, srcY,
                      SRCCOPY);
}

BOOL CNewSliderItem::DrawFrame(CDC* dc, int n)
{
    if (!dc || n < 0 || n >= m_frameCount)
        return FALSE;
    const CRect r = GetFrameRect(n);
    return dc->BitBlt(0, 0, r.Width(), r.Height(), &m_memDC, r.left, r.top, SRCCOPY);
}

CRect CNewSliderItem::GetFrameRect(int n) const
{
    if (m_vertical)
        return CRect(0, n * m_frameHeight, m_frameWidth, (n + 1) * m_frameHeight);
    return CRect(n * m_frameWidth, 0, (n + 1) * m_frameWidth, m_frameHeight);
}
