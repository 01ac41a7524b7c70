#include "view/slider_track.h"

#include <algorithm>

namespace kestra {

PixelRect ThumbWindowRect(bool vertical, const PixelRect& nativeThumb, int width, int height, int thumbOffset)
{
    PixelRect r;
    r.left = nativeThumb.left + (nativeThumb.Width() - width) / 2;
    if (vertical) {
        r.left += thumbOffset;
        r.top = nativeThumb.top + (nativeThumb.Height() - height) / 2;
    } else {
        r.top = thumbOffset;
    }
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

int ThumbTravelGap(bool vertical, int clientWidth, int clientHeight, const PixelRect& nativeAtStart,
                   const PixelRect& nativeAtEnd, int width, int height)
{
    const PixelRect first = ThumbWindowRect(vertical, nativeAtStart, width, height, 0);
    const PixelRect last = ThumbWindowRect(vertical, nativeAtEnd, width, height, 0);
    const int before = vertical ? first.top : first.left;
    const int after = vertical ? clientHeight - last.bottom : clientWidth - last.right;
    if (before < 0 || after < 0)
        return -1;
    return std::max(before, after);
}

ThumbPress PressOnThumb(bool vertical, const PixelRect& nativeThumb, int x, int y)
{
    ThumbPress p;
    p.x = nativeThumb.left + nativeThumb.Width() / 2;
    p.y = nativeThumb.top + nativeThumb.Height() / 2;
    p.shift = vertical ? y - p.y : x - p.x;
    return p;
}

namespace {

// Keeps a part inside the client area; what lies outside would be clipped by
// the system anyway, and a part with nothing left must not reach the copy,
// which reads a zero extent as "the whole picture".
TrackPart Clipped(PixelRect r, int clientWidth, int clientHeight)
{
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, clientWidth);
    r.bottom = std::min(r.bottom, clientHeight);
    if (r.IsEmpty())
        r = PixelRect{};
    return TrackPart{r};
}

}  // namespace

TrackSplit SplitTrack(bool vertical, int clientWidth, int clientHeight, const PixelRect& t, bool fromPaint)
{
    TrackSplit s;
    if (vertical) {
        const int split = fromPaint ? t.bottom : t.top;
        s.before = Clipped({0, 0, clientWidth, split}, clientWidth, clientHeight);
        s.after = Clipped({0, t.bottom, clientWidth, clientHeight}, clientWidth, clientHeight);
    } else {
        const int split = fromPaint ? t.right : t.left;
        s.before = Clipped({0, 0, split, clientHeight}, clientWidth, clientHeight);
        s.after = Clipped({t.right, 0, clientWidth, clientHeight}, clientWidth, clientHeight);
    }
    return s;
}

StripGeometry StripGeometry::Of(int bitmapWidth, int bitmapHeight, int frameWidth, int frameHeight)
{
    StripGeometry g;
    g.frameWidth = frameWidth ? frameWidth : bitmapWidth;
    g.frameHeight = frameHeight ? frameHeight : bitmapHeight;
    g.vertical = bitmapHeight >= bitmapWidth;
    // A bitmap that failed to load has no size, and a negative frame size is
    // no frame: both leave a strip without frames that draws nothing.
    if (g.frameWidth > 0 && g.frameHeight > 0)
        g.frameCount = g.vertical ? bitmapHeight / g.frameHeight : bitmapWidth / g.frameWidth;
    return g;
}

PixelRect StripGeometry::FrameRect(int n) const noexcept
{
    if (vertical)
        return {0, n * frameHeight, frameWidth, (n + 1) * frameHeight};
    return {n * frameWidth, 0, (n + 1) * frameWidth, frameHeight};
}

}  // namespace kestra
