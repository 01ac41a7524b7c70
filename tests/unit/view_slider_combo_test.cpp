/*
 * Table-driven checks of the pure geometry behind a slider drawn with a picture thumb and a combo
 * box drawn by hand: where the picture sits over the native thumb, how far it stays from the track
 * ends, where a press is passed on, how the track splits around the thumb, how a bitmap strip
 * divides into frames, and how hover moves repaint entries. Each table row carries its inputs and
 * expected result, and CAPTURE names the row when a check fails. Only the hover case keeps state
 * from row to row, so its rows must stay in order.
 */
#include <doctest/doctest.h>

#include "view/combo_face.h"
#include "view/slider_track.h"

using namespace kestra;

TEST_CASE("Thumb picture centred on the native thumb along the travel, the offset across it")
{
    // A row: the slider's direction, the trackbar's own thumb rectangle, the picture's size and
    // cross offset, and the rectangle the picture must cover.
    struct Case {
        const char* what;
        bool vertical;
        PixelRect native;
        int w, h, offset;
        PixelRect expected;
    };
    // First row traced: the native thumb spans x 40 to 50, centre 45; half of 20 is 10, so the
    // picture runs 35 to 55, and its top is the offset 0, bottom 0 + 12.
    const Case cases[] = {
        {"horizontal, 10-pixel native thumb at 40, picture 20 wide", false, {40, 4, 50, 24}, 20, 12, 0, {35, 0, 55, 12}},
        {"horizontal: offset is the top edge", false, {40, 4, 50, 24}, 20, 12, 3, {35, 3, 55, 15}},
        {"vertical, offset -8, picture as wide as the native thumb", true, {10, 90, 30, 100}, 20, 20, -8,
         {2, 85, 22, 105}},
        {"halves truncate toward zero, not down", true, {10, 50, 20, 60}, 13, 13, 0, {9, 49, 22, 62}},
    };
    // In the vertical rows the cross offset moves the picture from the native thumb's cross
    // centre: centre x 20 minus half of 20 plus -8 gives left 2. In the last row 13 halves to 6,
    // so 55 - 6 = 49 and 49 + 13 = 62, one pixel more below the centre than above.
    for (const Case& c : cases) {
        CAPTURE(c.what);
        CHECK(ThumbWindowRect(c.vertical, c.native, c.w, c.h, c.offset) == c.expected);
    }
}

TEST_CASE("Travel gap: how far the thumb picture stays from the track's ends at the ends of the range")
{
    struct Case {
        const char* what;
        bool vertical;
        int cw, ch;
        PixelRect atStart, atEnd;
        // Expected signed distance in pixels; a negative value means the picture runs past the
        // track's end.
        int gap;
    };
    // A 30 x 16 picture on a 50 x 99 track; the native thumbs are those of a
    // trackbar whose channel is inset by a quarter of the thumb length + 3.
    const Case cases[] = {
        {"a long native thumb: a short channel", true, 50, 99, {2, 14, 48, 37}, {2, 62, 48, 85}, 18},
        {"a short one: the picture meets the top, 1 pixel above the bottom", true, 50, 99, {2, 6, 14, 13},
         {2, 86, 14, 93}, 2},
        {"centring truncates toward zero: out by one at the bottom", true, 50, 99, {2, 5, 10, 10}, {2, 89, 10, 94}, -1},
        {"horizontal: along the width", false, 99, 50, {6, 2, 13, 14}, {86, 2, 93, 14}, 2},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        // The same 30 x 16 picture in every row, with its 16-pixel side along the travel: height
        // 16 for a vertical slider, width 16 for a horizontal one.
        const int w = c.vertical ? 30 : 16, h = c.vertical ? 16 : 30;
        CHECK(ThumbTravelGap(c.vertical, c.cw, c.ch, c.atStart, c.atEnd, w, h) == c.gap);
    }
}

TEST_CASE("A press on the thumb picture reaches the trackbar inside its own thumb, with its distance along the travel")
{
    struct Case {
        const char* what;
        bool vertical;
        PixelRect native;
        int x, y;
        // Expected press point and the signed distance from the native thumb's centre along the
        // travel.
        ThumbPress expected;
    };
    // Short native thumbs at one side of the track, under a wider picture.
    const Case cases[] = {
        {"vertical, below the middle and right of the native thumb", true, {2, 40, 12, 50}, 25, 48, {7, 45, 3}},
        {"vertical, above the middle", true, {2, 40, 12, 50}, 6, 41, {7, 45, -4}},
        {"horizontal: the distance is along x", false, {40, 4, 50, 24}, 48, 30, {45, 14, 3}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        // First row traced: the native thumb {2, 40, 12, 50} has centre (7, 45), so the press is
        // moved to (7, 45), and 48 - 45 gives shift 3. The press's cross coordinate 25 is dropped,
        // so it lands inside the native thumb even when it lies outside it.
        const ThumbPress p = PressOnThumb(c.vertical, c.native, c.x, c.y);
        CHECK(p.x == c.expected.x);
        CHECK(p.y == c.expected.y);
        CHECK(p.shift == c.expected.shift);
    }
}

// A paint and a mouse move split the track differently: for a paint the part before the thumb
// reaches the thumb's far edge (110); for a move it stops at the near edge (90). In both, the part
// after starts at the far edge. Parts are clipped to the client, and one that would lie wholly
// outside it is empty.
TEST_CASE("Track split of a paint and of a mouse move; a thumb at an end leaves a part empty")
{
    struct Case {
        const char* what;
        bool vertical;
        PixelRect thumb;
        bool fromPaint;
        PixelRect before, after;
    };
    // Client 30 x 200 for the vertical slider, 200 x 30 for the horizontal one.
    const Case cases[] = {
        {"vertical paint", true, {5, 90, 25, 110}, true, {0, 0, 30, 110}, {0, 110, 30, 200}},
        {"vertical mouse move stops at the thumb's near edge", true, {5, 90, 25, 110}, false, {0, 0, 30, 90},
         {0, 110, 30, 200}},
        {"horizontal paint", false, {90, 5, 110, 25}, true, {0, 0, 110, 30}, {110, 0, 200, 30}},
        {"horizontal mouse move", false, {90, 5, 110, 25}, false, {0, 0, 90, 30}, {110, 0, 200, 30}},
        {"thumb at the bottom: nothing after it", true, {5, 180, 25, 200}, true, {0, 0, 30, 200}, {}},
        {"picture taller than the native thumb, past the bottom", true, {5, 185, 25, 205}, true, {0, 0, 30, 200}, {}},
        {"thumb at the top, mouse move: nothing before it", true, {5, 0, 25, 20}, false, {}, {0, 20, 30, 200}},
        {"picture above the top, mouse move", true, {5, -5, 25, 15}, false, {}, {0, 15, 30, 200}},
        {"thumb at the left, mouse move", false, {-3, 5, 17, 25}, false, {}, {17, 0, 200, 30}},
        {"thumb at the right, paint", false, {180, 5, 200, 25}, true, {0, 0, 200, 30}, {}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        const TrackSplit s = c.vertical ? SplitTrack(true, 30, 200, c.thumb, c.fromPaint)
                                        : SplitTrack(false, 200, 30, c.thumb, c.fromPaint);
        // Equality of the rectangles alone would not show whether an empty expected part counts as
        // empty, so emptiness is checked as well.
        CHECK(s.before.dest == c.before);
        CHECK(s.after.dest == c.after);
        CHECK(s.before.IsEmpty() == c.before.IsEmpty());
        CHECK(s.after.IsEmpty() == c.after.IsEmpty());
    }
}

TEST_CASE("Image strip frames")
{
    struct Case {
        // Bitmap size, requested frame size (0 means the whole bitmap), then the expected frame
        // count, frame size, direction and the rectangle of frame 1.
        int bw, bh, fw, fh;
        int count, frameW, frameH;
        bool vertical;
        PixelRect frame1;
    };
    const Case cases[] = {
        {20, 40, 0, 0, 1, 20, 40, true, {0, 40, 20, 80}},     // frame size 0: the whole bitmap
        {20, 60, 20, 20, 3, 20, 20, true, {0, 20, 20, 40}},    // one below the other
        {60, 20, 20, 0, 3, 20, 20, false, {20, 0, 40, 20}},    // side by side
        {20, 20, 0, 0, 1, 20, 20, true, {0, 20, 20, 40}},      // square counts as vertical
        {20, 50, 20, 20, 2, 20, 20, true, {0, 20, 20, 40}},    // a partial frame is no frame
        {0, 0, 0, 0, 0, 0, 0, true, {0, 0, 0, 0}},             // a bitmap that did not load
        {20, 40, -5, 10, 0, -5, 10, true, {0, 10, -5, 20}},    // nonsense frame size
    };
    for (const Case& c : cases) {
        CAPTURE(c.bw);
        CAPTURE(c.bh);
        CAPTURE(c.fw);
        CAPTURE(c.fh);
        // Frames are whole: a 50-row bitmap of 20-row frames gives 2, and the last 10 rows are no
        // frame. FrameRect computes frame 1 even when the count is 0 or 1, as in the first and
        // last rows, while HasFrame is true only from 0 up to frameCount - 1.
        const StripGeometry g = StripGeometry::Of(c.bw, c.bh, c.fw, c.fh);
        CHECK(g.frameCount == c.count);
        CHECK(g.frameWidth == c.frameW);
        CHECK(g.frameHeight == c.frameH);
        CHECK(g.vertical == c.vertical);
        CHECK(g.FrameRect(1) == c.frame1);
        CHECK_FALSE(g.HasFrame(-1));
        CHECK_FALSE(g.HasFrame(c.count));
    }
}

TEST_CASE("Combo face: text from x 5 to the right edge, drop button over its rightmost 22 pixels")
{
    // On a 120 x 24 face the button starts at 120 - 22 = 98, and its image is inset one pixel at
    // the top and at the bottom.
    const ComboFace f = ComboFaceLayout({0, 0, 120, 24});
    CHECK(f.text == PixelRect{5, 0, 120, 24});
    CHECK(f.button == PixelRect{98, 0, 120, 24});
    CHECK(f.buttonImage == PixelRect{98, 1, 120, 23});
}

TEST_CASE("Combo hover: each move repaints the old and the new entry, a rest repaints nothing")
{
    // MoveHover updates hover through its reference; prev is passed along with it on each step.
    int hover = COMBO_NO_HOVER;
    int prev = COMBO_NO_HOVER;
    struct Step {
        int hit;
        int repaintOld, repaintNew, hoverAfter;
    };
    // Each row: the entry under the mouse, the old and new entries to repaint, and hover
    // afterwards. A hit of -1 leaves hover at 2, so the next hit on 0 repaints 2 and 0.
    const Step steps[] = {
        {0, COMBO_NO_HOVER, 0, 0},               // first entry under the mouse: no old one to repaint
        {1, 0, 1, 1},
        {2, 1, 2, 2},
        {2, COMBO_NO_HOVER, COMBO_NO_HOVER, 2},  // resting
        {-1, COMBO_NO_HOVER, COMBO_NO_HOVER, 2}, // off every entry: keeps the last
        {0, 2, 0, 0},
    };
    for (const Step& s : steps) {
        CAPTURE(s.hit);
        const HoverRepaint r = MoveHover(hover, prev, s.hit);
        CHECK(r.oldEntry == s.repaintOld);
        CHECK(r.newEntry == s.repaintNew);
        CHECK(hover == s.hoverAfter);
    }
    // The no-hover marker must differ from -1, the hit for off every entry, or a move off all
    // entries would read as clearing the hover.
    CHECK(COMBO_NO_HOVER != -1);
}
