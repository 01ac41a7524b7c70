// Geometry of the skinned slider: where its thumb picture sits over the
// trackbar's own thumb, which parts of the two track pictures a paint or a
// mouse move copies, and the frames of an image strip. No window needed.
#pragma once

namespace kestra {

// Edges in pixels, right and bottom exclusive, as the system's rectangles.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const noexcept { return right - left; }
    constexpr int Height() const noexcept { return bottom - top; }
    constexpr bool IsEmpty() const noexcept { return right <= left || bottom <= top; }
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The thumb picture of width x height centred on the native thumb along the
// travel; across it a vertical slider centres it and adds the offset, a
// horizontal one puts its top edge at the offset. Halves truncate toward 0.
PixelRect ThumbWindowRect(bool vertical, const PixelRect& nativeThumb, int width, int height, int thumbOffset);

// How far a thumb picture, placed by ThumbWindowRect over the native thumb
// at the two ends of the range, stays from the two ends of the track: the
// larger of the two gaps, or -1 when the picture stands out of the track at
// either end. The slider picks the native thumb length with the smallest
// gap, so that the picture travels the whole track.
int ThumbTravelGap(bool vertical, int clientWidth, int clientHeight, const PixelRect& nativeAtStart,
                   const PixelRect& nativeAtEnd, int width, int height);

// A press on the thumb picture, handed to the trackbar at the middle of its
// own thumb, which may stand elsewhere under the picture or beside it; shift
// is how far along the travel the press lay from there. While that drag
// lasts, the slider moves every point it gives the trackbar back by shift,
// so the picture keeps its place under the pointer: trackbars that keep the
// press's offset in their thumb and those that centre the thumb on the
// pointer then drag alike.
struct ThumbPress {
    int x = 0;
    int y = 0;
    int shift = 0;
};
ThumbPress PressOnThumb(bool vertical, const PixelRect& nativeThumb, int x, int y);

// One copy of a track picture: dest in the slider's client area, taken from
// the same place of the picture (both pictures show the whole track).
struct TrackPart {
    PixelRect dest;
    bool IsEmpty() const noexcept { return dest.IsEmpty(); }
};

struct TrackSplit {
    TrackPart before;  // from the start of the track up to the thumb
    TrackPart after;   // from the thumb to the end
};

// A paint takes the before-picture up to the far edge of the thumb picture
// (the thumb window is moved over it next); a mouse move only up to its near
// edge, so the thumb window, still where it was, is not painted over. Parts
// are clipped to the client area; a thumb at an end leaves a part empty,
// and an empty part draws nothing.
TrackSplit SplitTrack(bool vertical, int clientWidth, int clientHeight, const PixelRect& thumbWindow, bool fromPaint);

// Frames of a skin bitmap laid one below the other (height >= width) or side
// by side. A frame size of 0 stands for the bitmap's own width or height.
struct StripGeometry {
    int frameCount = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool vertical = false;

    static StripGeometry Of(int bitmapWidth, int bitmapHeight, int frameWidth, int frameHeight);
    bool HasFrame(int n) const noexcept { return n >= 0 && n < frameCount; }
    PixelRect FrameRect(int n) const noexcept;
};

}  // namespace kestra
