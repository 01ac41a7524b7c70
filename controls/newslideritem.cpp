/*
 * Loads one skin bitmap and keeps it selected into a memory context made once here, so every later
 * draw is a single BitBlt from that context. The strip geometry cuts the bitmap into equal frames.
 * Its frame count, size and direction are copied into fields, and Geometry rebuilds them for frame
 * lookups.
 */
#include "controls/newslideritem.h"

CNewSliderItem::CNewSliderItem(UINT bitmapId, int frameWidth, int frameHeight)
{
    // Our own skin bitmaps are always there; a missing one leaves an empty
    // strip that draws nothing rather than a crash.
    if (m_bitmap.LoadBitmap(bitmapId))
        m_bitmap.GetBitmap(&m_bitmapInfo);
    m_memDC.CreateCompatibleDC(nullptr);
    // The context is created even when the load failed, so Draw and DrawFrame still have a context
    // to copy from.
    if (m_bitmap.GetSafeHandle())
        m_memDC.SelectObject(&m_bitmap);
    const kestra::StripGeometry g =
        kestra::StripGeometry::Of(m_bitmapInfo.bmWidth, m_bitmapInfo.bmHeight, frameWidth, frameHeight);
    m_frameCount = g.frameCount;
    m_frameWidth = g.frameWidth;
    m_frameHeight = g.frameHeight;
    m_vertical = g.vertical;
}

BOOL CNewSliderItem::Draw(CDC* dc, int x, int y, int cx, int cy, int srcX, int srcY)
{
    if (!dc)
        return FALSE;
    // A cx or cy of 0 stands for the whole bitmap width or height. For example, Draw(dc, 5, 5, 0,
    // 0, 0, 0) copies the full bitmap with its top left at (5, 5).
    return dc->BitBlt(x, y, cx ? cx : m_bitmapInfo.bmWidth, cy ? cy : m_bitmapInfo.bmHeight, &m_memDC, srcX, srcY,
                      SRCCOPY);
}

BOOL CNewSliderItem::DrawFrame(CDC* dc, int n)
{
    // A frame number the geometry does not hold returns FALSE without drawing. A valid frame is
    // always copied to (0, 0) of the target.
    if (!dc || !Geometry().HasFrame(n))
        return FALSE;
    const CRect r = GetFrameRect(n);
    return dc->BitBlt(0, 0, r.Width(), r.Height(), &m_memDC, r.left, r.top, SRCCOPY);
}

kestra::StripGeometry CNewSliderItem::Geometry() const
{
    return {m_frameCount, m_frameWidth, m_frameHeight, m_vertical != FALSE};
}

CRect CNewSliderItem::GetFrameRect(int n) const
{
    const kestra::PixelRect r = Geometry().FrameRect(n);
    return CRect(r.left, r.top, r.right, r.bottom);
}
