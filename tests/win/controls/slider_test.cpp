// The skinned slider under Wine: where the thumb picture goes, which track
// picture covers which rows after a paint and after a mouse move, and the
// thumb at either end of the track. Wine's native thumb is 11 pixels along
// the travel of these 200-pixel tracks (rows 94 to 105 at position 50).
#include <doctest/doctest.h>

#include <string>

#include "host.h"

namespace {

constexpr COLORREF BEFORE = V_BEFORE_COLOUR;
constexpr COLORREF AFTER = V_AFTER_COLOUR;

struct Sliders {
    host::Dialog dialog;
    Sliders()
    {
        REQUIRE(dialog.Create(IDD_HOST));
        Setup(dialog.vertical, 0, IDB_THUMB, IDB_V_AFTER, IDB_V_BEFORE);
        Setup(dialog.tall, 0, IDB_THUMB_TALL, IDB_V_AFTER, IDB_V_BEFORE);
        Setup(dialog.offset, -8, IDB_THUMB_NATIVE, IDB_V_AFTER, IDB_V_BEFORE);
        Setup(dialog.horizontal, 0, IDB_THUMB, IDB_H_AFTER, IDB_H_BEFORE);
        Setup(dialog.horizontalEnd, 0, IDB_THUMB_WIDE, IDB_H_AFTER, IDB_H_BEFORE);
        host::Pump();
    }
    // In the hosts' order: offset, thumb, tracks, then the native settings.
    static void Setup(CNewSliderCtrl& s, int offset, UINT thumb, UINT after, UINT before)
    {
        s.SetThumbOffset(offset);
        s.SetThumbImage(thumb, 0, 0);
        s.SetTrackImages(after, before);
        s.SetRange(0, 100, FALSE);
        s.SetPos(50);
    }
};

HWND ThumbWindow(const CNewSliderCtrl& s) { return ::GetWindow(s.GetSafeHwnd(), GW_CHILD); }

void Repaint(CNewSliderCtrl& s)
{
    s.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    host::Pump();
}

CRect NativeThumb(const CNewSliderCtrl& s)
{
    CRect r;
    s.GetThumbRect(&r);
    return r;
}

// Rows [from, to) of one column, as runs of one colour each.
bool ColumnIs(const host::Picture& p, int x, int from, int to, COLORREF colour)
{
    return p.Count(RECT{x, from, x + 1, to}, colour) == to - from;
}
bool RowIs(const host::Picture& p, int y, int from, int to, COLORREF colour)
{
    return p.Count(RECT{from, y, to, y + 1}, colour) == to - from;
}

}  // namespace

TEST_CASE("The slider takes the before-picture's size in place, and keeps its first thumb picture")
{
    host::Dialog dialog;
    REQUIRE(dialog.Create(IDD_HOST));
    CNewSliderCtrl& s = dialog.vertical;
    const CRect template_ = host::RectInParent(s.GetSafeHwnd());
    REQUIRE(template_.Size() != CSize(V_BEFORE_SIZE_CX, V_BEFORE_SIZE_CY));
    s.SetThumbImage(0, 0, 0);
    CHECK(ThumbWindow(s) == nullptr);  // id 0 makes no thumb window
    s.SetThumbImage(IDB_THUMB, 0, 0);
    s.SetThumbImage(IDB_THUMB_OTHER, 0, 0);
    s.SetTrackImages(IDB_V_AFTER, IDB_V_BEFORE);
    const CRect placed = host::RectInParent(s.GetSafeHwnd());
    CHECK(placed.TopLeft() == template_.TopLeft());
    CHECK(placed.Size() == CSize(V_BEFORE_SIZE_CX, V_BEFORE_SIZE_CY));
    s.SetRange(0, 100, FALSE);
    s.SetPos(50);
    Repaint(s);
    const CRect thumb = host::RectInParent(ThumbWindow(s));
    CHECK(thumb.Size() == CSize(THUMB_SIZE_CX, THUMB_SIZE_CY));
    const host::Picture p = host::Capture(s.GetSafeHwnd());
    CHECK(p.Count(thumb, THUMB_COLOUR) == thumb.Width() * thumb.Height());
    CHECK(p.Count(THUMB_OTHER_COLOUR) == 0);

    // It also goes to the top of its siblings.
    dialog.offset.SetTrackImages(IDB_V_AFTER, IDB_V_BEFORE);
    CHECK(::GetWindow(dialog.GetSafeHwnd(), GW_CHILD) == dialog.offset.GetSafeHwnd());
}

TEST_CASE("Without its pictures a slider paints nothing at all")
{
    host::Dialog dialog;
    REQUIRE(dialog.Create(IDD_HOST));
    CNewSliderCtrl& s = dialog.vertical;
    s.SetTrackImages(IDB_V_AFTER, IDB_V_BEFORE);  // no thumb picture
    host::Pump();
    // Put a known colour under the slider, then let it paint over it.
    {
        CClientDC dc(&s);
        CRect r;
        s.GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(1, 2, 3));
    }
    s.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    host::Pump();
    const host::Picture p = host::Capture(s.GetSafeHwnd());
    CHECK(p.Count(RGB(1, 2, 3)) == p.width * p.height);
}

TEST_CASE("Paint and mouse move split the track at the thumb picture's far and near edges")
{
    Sliders sliders;
    CNewSliderCtrl& v = sliders.dialog.vertical;
    Repaint(v);
    // Native thumb rows 94..105; the 20-row picture centred on it, halves
    // truncated toward zero: 94 + (11 - 20) / 2 = 90.
    REQUIRE(NativeThumb(v) == CRect(2, 94, 23, 105));
    CHECK(host::RectInParent(ThumbWindow(v)) == CRect(2, 90, 22, 110));
    host::Picture p = host::Capture(v.GetSafeHwnd());
    CHECK(ColumnIs(p, 1, 0, 110, BEFORE));
    CHECK(ColumnIs(p, 1, 110, 200, AFTER));
    CHECK(ColumnIs(p, 12, 90, 110, THUMB_COLOUR));
    CHECK(ColumnIs(p, 28, 0, 110, BEFORE));

    // The native thumb moves on (its repaint stays queued); a mouse move then
    // draws up to the new thumb picture's near edge only and leaves the thumb
    // window where it was.
    v.SetPos(80);
    const CRect moved = NativeThumb(v);
    REQUIRE(moved.top > 110);
    const int nearEdge = moved.top + (moved.Height() - THUMB_SIZE_CY) / 2;
    v.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    p = host::Capture(v.GetSafeHwnd());
    CHECK(host::RectInParent(ThumbWindow(v)) == CRect(2, 90, 22, 110));
    CHECK(ColumnIs(p, 1, 0, nearEdge, BEFORE));
    CHECK(ColumnIs(p, 1, nearEdge, 200, AFTER));

    CNewSliderCtrl& h = sliders.dialog.horizontal;
    Repaint(h);
    REQUIRE(NativeThumb(h) == CRect(94, 2, 105, 23));
    CHECK(host::RectInParent(ThumbWindow(h)) == CRect(90, 0, 110, 20));  // top at the offset
    p = host::Capture(h.GetSafeHwnd());
    CHECK(RowIs(p, 25, 0, 110, BEFORE));
    CHECK(RowIs(p, 25, 110, 200, AFTER));
    CHECK(RowIs(p, 10, 90, 110, THUMB_COLOUR));
}

TEST_CASE("A thumb offset of -8 puts the thumb picture 8 pixels left of the native thumb")
{
    Sliders sliders;
    CNewSliderCtrl& s = sliders.dialog.offset;
    Repaint(s);
    const CRect native = NativeThumb(s);
    REQUIRE(native.Width() == THUMB_NATIVE_SIZE_CX);
    CRect expected = native;
    expected.OffsetRect(-8, 0);
    CHECK(host::RectInParent(ThumbWindow(s)) == expected);
    const host::Picture p = host::Capture(s.GetSafeHwnd());
    const int y = native.top + native.Height() / 2;
    CHECK(RowIs(p, y, 0, expected.right, THUMB_COLOUR));
    CHECK(RowIs(p, y, expected.right, p.width, BEFORE));
}

TEST_CASE("A thumb picture at either end of the track leaves that part of the track undrawn")
{
    // The 27-pixel pictures over the 11-pixel native thumb: at position 0 the
    // picture's near edge is the track's start (8 + (11 - 27) / 2 = 0), at
    // 100 its far edge is the track's end (181 - 8 + 27 = 200).
    Sliders sliders;
    struct Case {
        const char* what;
        CNewSliderCtrl* slider;
        bool vertical;
        int pos;
        bool mouseMove;
    };
    const Case cases[] = {
        {"vertical, top, mouse move", &sliders.dialog.tall, true, 0, true},
        {"vertical, bottom, paint", &sliders.dialog.tall, true, 100, false},
        {"vertical, bottom, mouse move", &sliders.dialog.tall, true, 100, true},
        {"horizontal, left, mouse move", &sliders.dialog.horizontalEnd, false, 0, true},
        {"horizontal, right, paint", &sliders.dialog.horizontalEnd, false, 100, false},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        CAPTURE(what);
        CNewSliderCtrl& s = *c.slider;
        s.SetPos(c.pos);
        Repaint(s);
        if (c.mouseMove)
            s.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
        const CRect t = host::RectInParent(ThumbWindow(s));
        const int start = c.vertical ? t.top : t.left;
        const int end = c.vertical ? t.bottom : t.right;
        CHECK((start == 0 || end == 200));
        const host::Picture p = host::Capture(s.GetSafeHwnd());
        // Beside the thumb: the before-picture up to it, the after-picture
        // from it; on the thumb: the thumb picture, never a track.
        const auto line = [&](int from, int to, COLORREF colour) {
            return c.vertical ? ColumnIs(p, 28, from, to, colour) : RowIs(p, 25, from, to, colour);
        };
        CHECK(line(0, start, BEFORE));
        CHECK(line(end, 200, AFTER));
        CHECK(p.Count(t, THUMB_TALL_COLOUR) == t.Width() * t.Height());
    }
}

TEST_CASE("A press on the thumb picture drags the native thumb")
{
    Sliders sliders;
    CNewSliderCtrl& s = sliders.dialog.vertical;
    Repaint(s);
    HWND thumb = ThumbWindow(s);
    ::SendMessageW(thumb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(12, 150));
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(12, 150));
    host::Pump();
    CHECK(s.GetPos() > 50);
    // The repaint after the drag brought the thumb picture along, and the
    // whole track with it, not only the native thumb's old and new places.
    const CRect native = NativeThumb(s);
    const CRect t = host::RectInParent(thumb);
    CHECK(t.top == native.top + (native.Height() - THUMB_SIZE_CY) / 2);
    const host::Picture p = host::Capture(s.GetSafeHwnd());
    CHECK(ColumnIs(p, 1, 0, t.bottom, BEFORE));
    CHECK(ColumnIs(p, 1, t.bottom, 200, AFTER));
    host::SaveScreenshot(sliders.dialog.GetSafeHwnd(), "sliders.png");
}
