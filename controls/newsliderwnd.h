// CNewSliderWnd: the small child window that shows a slider's thumb picture
// over the trackbar's own thumb and hands mouse input on to the trackbar.
#pragma once

#include <memory>

#include "controls/newslideritem.h"
#include "framework/msgmap.h"
#include "framework/wnd.h"

class CNewSliderWnd : public CWnd {
public:
    CNewSliderWnd() = default;

    BOOL Create(DWORD style, CWnd* parent, UINT id, const CRect& rect = CRect());
    void SetImage(UINT bitmapId, int frameWidth, int frameHeight);
    // A picture already loaded, which other thumbs may share.
    void SetImage(std::shared_ptr<CNewSliderItem> strip);
    void SetForwardMouse(BOOL forward) { m_forwardMouse = forward; }

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void Forward(UINT message, UINT flags, CPoint point);

    int m_frame = 0;
    std::shared_ptr<CNewSliderItem> m_strip;
    BOOL m_forwardMouse = FALSE;
};
