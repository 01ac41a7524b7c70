// CNewSliderCtrl: the skinned slider. A native trackbar keeps the value,
// range, keyboard and dragging; its look is two track bitmaps (before and
// after the thumb) and a thumb window that follows the native thumb.
#pragma once

#include <memory>

#include "controls/newslideritem.h"
#include "controls/newsliderwnd.h"
#include "framework/controls.h"
#include "view/slider_track.h"

class CNewSliderCtrl : public CSliderCtrl {
public:
    CNewSliderCtrl() = default;
    ~CNewSliderCtrl() override;

    // Across the travel direction, in pixels; given before the thumb image.
    // A slider fitted by FitNativeThumb centres its picture on the track
    // and has no use for it.
    void SetThumbOffset(int offset) { m_thumbOffset = offset; }
    // Acts once, and not for id 0.
    void SetThumbImage(UINT bitmapId, int frameWidth, int frameHeight);
    // The slider takes the size of the before-bitmap, keeping its place.
    void SetTrackImages(UINT afterBitmapId, UINT beforeBitmapId);
    // The same with pictures already loaded: a window of hundreds of sliders
    // loads each picture once and its sliders share them.
    // sizeToTrack false: the slider was already given the strip's size and
    // keeps its size and its place among its siblings.
    void SetThumbImage(std::shared_ptr<CNewSliderItem> thumb);
    void SetTrackImages(std::shared_ptr<CNewSliderItem> after, std::shared_ptr<CNewSliderItem> before,
                        bool sizeToTrack = true);
    void FreeTrackImages();
    // Gives the trackbar's own thumb the length with which the thumb picture
    // travels the whole track: the trackbar insets its channel and sizes its
    // thumb along the travel by that length, so a thumb made long for the
    // width of a wide picture would leave the picture only the middle of the
    // track. Across the travel the picture is then centred on the track, as
    // the short native thumb stands near one edge. Given after the thumb and
    // track images, which size the picture and the slider; the trackbar takes
    // it only when it was created with TBS_FIXEDLENGTH. Once fitted, the
    // slider fits again whenever it is sized anew.
    void FitNativeThumb();

    void DrawTrack(CDC* dc, BOOL fromPaint);
    void GetThumbWindowRect(CRect& rect) const;

protected:
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    bool IsVertical() const { return (GetStyle() & TBS_VERT) != 0; }
    // Where a thumb picture of this size belongs over the native thumb.
    CRect ThumbWindowRect(int width, int height) const;
    // The native thumb of this length at this position, where it stands.
    kestra::PixelRect PlaceNativeThumb(int length, int pos);
    // The native thumb length with which the picture travels closest to the
    // track's ends, or 0 when the picture stands out of the track at any.
    int FindThumbLength();
    // A point of the drag under way as the trackbar is to see it.
    LPARAM DragPoint(UINT flags, CPoint point) const;

    CNewSliderWnd m_thumbWnd;
    std::shared_ptr<CNewSliderItem> m_trackBefore;
    std::shared_ptr<CNewSliderItem> m_trackAfter;
    int m_thumbOffset = 0;
    bool m_centredAcross = false;  // set by FitNativeThumb
    CSize m_fittedSize;            // the client size last fitted for
    int m_dragShift = 0;           // of the drag started on the picture (PressOnThumb)
};
