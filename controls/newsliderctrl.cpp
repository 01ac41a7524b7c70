#include "controls/newsliderctrl.h"

#include <algorithm>
#include <vector>

#include "view/slider_track.h"

const MessageMap* CNewSliderCtrl::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_PAINT, &CNewSliderCtrl::OnPaint>(),
        Handle<WM_MOUSEMOVE, &CNewSliderCtrl::OnMouseMove>(),
        Handle<WM_ERASEBKGND, &CNewSliderCtrl::OnEraseBkgnd>(),
        Handle<WM_SIZE, &CNewSliderCtrl::OnSize>(),
        Handle<WM_LBUTTONDOWN, &CNewSliderCtrl::OnLButtonDown>(),
        Handle<WM_LBUTTONUP, &CNewSliderCtrl::OnLButtonUp>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CSliderCtrl>(rows);
    return &map;
}

namespace {

kestra::PixelRect ToPixels(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

CNewSliderCtrl::~CNewSliderCtrl() { FreeTrackImages(); }

void CNewSliderCtrl::SetThumbImage(UINT bitmapId, int frameWidth, int frameHeight)
{
    if (m_thumbWnd.GetSafeHwnd() || bitmapId == 0)
        return;
    SetThumbImage(std::make_shared<CNewSliderItem>(bitmapId, frameWidth, frameHeight));
}

void CNewSliderCtrl::SetThumbImage(std::shared_ptr<CNewSliderItem> thumb)
{
    if (m_thumbWnd.GetSafeHwnd() || !thumb)
        return;
    // Made where the native thumb stands now: on a slider already placed and
    // sized, its first paint then finds it in place and moves nothing.
    m_thumbWnd.Create(WS_CHILD | WS_VISIBLE, this, 0,
                      ThumbWindowRect(thumb->GetFrameWidth(), thumb->GetFrameHeight()));
    m_thumbWnd.SetImage(std::move(thumb));
    m_thumbWnd.SetForwardMouse(TRUE);
}

void CNewSliderCtrl::SetTrackImages(UINT afterBitmapId, UINT beforeBitmapId)
{
    SetTrackImages(std::make_shared<CNewSliderItem>(afterBitmapId, 0, 0),
                   std::make_shared<CNewSliderItem>(beforeBitmapId, 0, 0));
}

void CNewSliderCtrl::SetTrackImages(std::shared_ptr<CNewSliderItem> after, std::shared_ptr<CNewSliderItem> before,
                                    bool sizeToTrack)
{
    FreeTrackImages();
    if (!after || !before)
        return;
    m_trackAfter = std::move(after);
    m_trackBefore = std::move(before);
    if (!sizeToTrack)
        return;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, m_trackBefore->GetBitmapWidth(), m_trackBefore->GetBitmapHeight(),
                   SWP_NOMOVE | SWP_NOACTIVATE);
}

namespace {

// All that the trackbar's placing of its own thumb depends on.
struct FitKey {
    DWORD style;
    int clientWidth, clientHeight, pictureWidth, pictureHeight, min, max;
    bool operator==(const FitKey&) const = default;
};
struct KnownFit {
    FitKey key;
    int length;  // 0: no length keeps the picture inside the track
};

// The lengths found so far: a window's sixteen level sliders share one size,
// and each probe costs the trackbar an invalidation, a call to Wine's server.
std::vector<KnownFit>& KnownFits()
{
    static std::vector<KnownFit> fits;
    return fits;
}

}  // namespace

void CNewSliderCtrl::FitNativeThumb()
{
    if (!m_thumbWnd.GetSafeHwnd() || !(GetStyle() & TBS_FIXEDLENGTH))
        return;
    CRect client, picture;
    GetClientRect(&client);
    m_thumbWnd.GetClientRect(&picture);
    m_fittedSize = client.Size();
    int min = 0, max = 0;
    GetRange(min, max);
    const FitKey key{GetStyle() & (TBS_VERT | TBS_BOTH | TBS_LEFT | TBS_NOTICKS | TBS_ENABLESELRANGE),
                     client.Width(), client.Height(), picture.Width(), picture.Height(), min, max};
    std::vector<KnownFit>& fits = KnownFits();
    const auto known = std::find_if(fits.begin(), fits.end(), [&](const KnownFit& f) { return f.key == key; });
    const int wasPos = GetPos();
    const int length = known != fits.end() ? known->length : fits.emplace_back(KnownFit{key, FindThumbLength()}).length;
    m_centredAcross = length > 0;
    PlaceNativeThumb(length > 0 ? length : (IsVertical() ? client.Width() : client.Height()), wasPos);
}

kestra::PixelRect CNewSliderCtrl::PlaceNativeThumb(int length, int pos)
{
    SendMessage(TBM_SETTHUMBLENGTH, static_cast<WPARAM>(length), 0);
    // The trackbar places its thumb anew for a new length when it paints
    // itself, which this control never lets it do, or when it is sized.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(m_fittedSize.cx, m_fittedSize.cy));
    SetPos(pos);
    CRect r;
    GetThumbRect(&r);
    return ToPixels(r);
}

int CNewSliderCtrl::FindThumbLength()
{
    CRect picture;
    m_thumbWnd.GetClientRect(&picture);
    const bool vertical = IsVertical();
    const int across = vertical ? m_fittedSize.cx : m_fittedSize.cy;
    int min = 0, max = 0;
    GetRange(min, max);
    // Tried on the trackbar itself, whose channel and thumb differ between
    // versions of the common controls.
    const auto gapAt = [&](int length) {
        const kestra::PixelRect atStart = PlaceNativeThumb(length, min);
        const kestra::PixelRect atEnd = PlaceNativeThumb(length, max);
        return kestra::ThumbTravelGap(vertical, m_fittedSize.cx, m_fittedSize.cy, atStart, atEnd,
                                      picture.Width(), picture.Height());
    };
    if (across < 1 || gapAt(across) < 0)
        return 0;
    // A longer native thumb insets its channel further and is itself longer
    // along the travel: a short one leaves a picture longer than itself
    // standing out of the track, and past the first length that keeps it in,
    // the gap only grows, but for a pixel of rounding. So the first length
    // that fits is found by halving, and its next two are tried as well.
    int lo = 1, hi = across;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (gapAt(mid) >= 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    int best = lo, bestGap = gapAt(lo);
    for (int length = lo + 1; length <= std::min(across, lo + 2); ++length)
        if (const int gap = gapAt(length); gap >= 0 && gap < bestGap) {
            best = length;
            bestGap = gap;
        }
    return best;
}

void CNewSliderCtrl::OnSize(UINT, int cx, int cy)
{
    Default();
    // Laid out at another size, the slider needs another native thumb.
    if (m_fittedSize.cx > 0 && (cx != m_fittedSize.cx || cy != m_fittedSize.cy))
        FitNativeThumb();
}

void CNewSliderCtrl::FreeTrackImages()
{
    m_trackBefore.reset();
    m_trackAfter.reset();
}

void CNewSliderCtrl::GetThumbWindowRect(CRect& rect) const
{
    CRect own;
    if (m_thumbWnd.GetSafeHwnd())
        m_thumbWnd.GetClientRect(&own);
    rect = ThumbWindowRect(own.Width(), own.Height());
}

CRect CNewSliderCtrl::ThumbWindowRect(int width, int height) const
{
    CRect native;
    GetThumbRect(&native);
    if (m_centredAcross) {
        CRect client;
        GetClientRect(&client);
        if (IsVertical()) {
            native.left = client.left;
            native.right = client.right;
        } else {
            native.top = client.top;
            native.bottom = client.bottom;
        }
    }
    // The offset moves the picture from where the trackbar's own thumb stands
    // onto the groove; a fitted slider centres it on the track itself.
    const kestra::PixelRect r =
        kestra::ThumbWindowRect(IsVertical(), ToPixels(native), width, height, m_centredAcross ? 0 : m_thumbOffset);
    return CRect(r.left, r.top, r.right, r.bottom);
}

void CNewSliderCtrl::DrawTrack(CDC* dc, BOOL fromPaint)
{
    if (!dc || !m_thumbWnd.GetSafeHwnd() || !m_trackBefore || !m_trackAfter)
        return;
    CRect k;
    GetClientRect(&k);
    CRect t;
    GetThumbWindowRect(t);
    const kestra::TrackSplit split = kestra::SplitTrack(IsVertical(), k.Width(), k.Height(), ToPixels(t), fromPaint);
    // An empty part must not reach the copy: there a zero extent means the
    // whole picture, which would paint the track over the thumb's place.
    const auto draw = [dc](CNewSliderItem& item, const kestra::TrackPart& part) {
        if (part.IsEmpty())
            return;
        const kestra::PixelRect& d = part.dest;
        item.Draw(dc, d.left, d.top, d.Width(), d.Height(), d.left, d.top);
    };
    draw(*m_trackBefore, split.before);
    draw(*m_trackAfter, split.after);
    if (fromPaint) {
        CRect was;
        m_thumbWnd.GetWindowRect(&was);
        ScreenToClient(&was);
        // A move uncovers the track where the thumb was, which costs the
        // slider a second paint: only when the thumb really went elsewhere.
        if (was != t)
            m_thumbWnd.MoveWindow(&t, FALSE);
        m_thumbWnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // The native trackbar asks for a repaint of its own thumb's old and
        // new places only, but the split between the track pictures moved
        // over all the rows between them: paint the whole track once more.
        CRect clip;
        dc->GetClipBox(&clip);
        if (was != t && !(clip.left <= 0 && clip.top <= 0 && clip.right >= k.right && clip.bottom >= k.bottom))
            Invalidate(FALSE);
    }
}

void CNewSliderCtrl::OnPaint()
{
    CPaintDC dc(this);
    DrawTrack(&dc, TRUE);
}

LPARAM CNewSliderCtrl::DragPoint(UINT flags, CPoint point) const
{
    if (m_dragShift && (flags & MK_LBUTTON) && ::GetCapture() == m_hWnd)
        (IsVertical() ? point.y : point.x) -= m_dragShift;
    return MAKELPARAM(point.x, point.y);
}

void CNewSliderCtrl::OnMouseMove(UINT flags, CPoint point)
{
    {
        CClientDC dc(this);
        DrawTrack(&dc, FALSE);
    }
    DefWindowProc(WM_MOUSEMOVE, flags, DragPoint(flags, point));
}

void CNewSliderCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    m_dragShift = 0;
    // The thumb window hands its presses on; the picture it shows is wider
    // and longer than the trackbar's own thumb, which stands at one side.
    CRect picture;
    if (m_thumbWnd.GetSafeHwnd()) {
        m_thumbWnd.GetWindowRect(&picture);
        ScreenToClient(&picture);
    }
    if (!picture.PtInRect(point)) {
        Default();
        return;
    }
    CRect native;
    GetThumbRect(&native);
    const kestra::ThumbPress press = kestra::PressOnThumb(IsVertical(), ToPixels(native), point.x, point.y);
    DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(press.x, press.y));
    // Kept only once the trackbar took the press as a drag of its thumb.
    if (::GetCapture() == m_hWnd)
        m_dragShift = press.shift;
}

void CNewSliderCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    DefWindowProc(WM_LBUTTONUP, flags, DragPoint(flags | MK_LBUTTON, point));
    m_dragShift = 0;
}
