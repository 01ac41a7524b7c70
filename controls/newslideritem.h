// CNewSliderItem: one skin bitmap held in a memory context, copied whole or
// frame by frame onto a drawing context.
#pragma once

#include "framework/gdi.h"
#include "view/slider_track.h"

class CNewSliderItem {
public:
    // A frame size of 0 stands for the bitmap's own width or height.
    CNewSliderItem(UINT bitmapId, int frameWidth, int frameHeight);
    ~CNewSliderItem() = default;
    CNewSliderItem(const CNewSliderItem&) = delete;
    CNewSliderItem& operator=(const CNewSliderItem&) = delete;

    // cx or cy of 0: the bitmap's full width or height.
    BOOL Draw(CDC* dc, int x, int y, int cx, int cy, int srcX, int srcY);
    BOOL DrawFrame(CDC* dc, int n);
    CRect GetFrameRect(int n) const;

    int GetFrameCount() const { return m_frameCount; }
    int GetFrameWidth() const { return m_frameWidth; }
    int GetFrameHeight() const { return m_frameHeight; }
    int GetBitmapWidth() const { return m_bitmapInfo.bmWidth; }
    int GetBitmapHeight() const { return m_bitmapInfo.bmHeight; }

private:
    kestra::StripGeometry Geometry() const;

    int m_frameCount = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    BOOL m_vertical = FALSE;
    BITMAP m_bitmapInfo{};
    CBitmap m_bitmap;
    CDC m_memDC;
};
