#include "controls/newsliderctrl.h"

#include "view/slider_track.h"

const MessageMap* CNewSliderCtrl::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_PAINT, &CNewSliderCtrl::OnPaint>(),
        Handle<WM_MOUSEMOVE, &CNewSliderCtrl::OnMouseMove>(),
        Handle<WM_ERASEBKGND, &CNewSliderCtrl::OnEraseBkgnd>(),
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

void CNewSliderCtrl::FitNativeThumb()
{
    if (!m_thumbWnd.GetSafeHwnd() || !(GetStyle() & TBS_FIXEDLENGTH))
        return;
    CRect client, picture;
    GetClientRect(&client);
    m_thumbWnd.GetClientRect(&picture);
    const bool vertical = IsVertical();
    const int across = vertical ? client.Width() : client.Height();
    const int wasPos = GetPos();
    int min = 0, max = 0;
    GetRange(min, max);
    // The trackbar places its thumb anew for a new length when it paints
    // itself, which this control never lets it do, or when it is sized.
    const auto nativeAt = [&](int length, int pos) {
        SendMessage(TBM_SETTHUMBLENGTH, static_cast<WPARAM>(length), 0);
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
        SetPos(pos);
        CRect r;
        GetThumbRect(&r);
        return ToPixels(r);
    };
    int best = -1, bestGap = -1;
    for (int length = 1; length <= across; ++length) {
        const kestra::PixelRect atStart = nativeAt(length, min);
        const kestra::PixelRect atEnd = nativeAt(length, max);
        const int gap = kestra::ThumbTravelGap(vertical, client.Width(), client.Height(), atStart, atEnd,
                                               picture.Width(), picture.Height());
        if (gap >= 0 && (best < 0 || gap < bestGap)) {
            best = length;
            bestGap = gap;
        }
    }
    if (best > 0) {
        nativeAt(best, wasPos);
        m_centredAcross = true;
    } else {
        nativeAt(across, wasPos);
    }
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
    const kestra::PixelRect r = kestra::ThumbWindowRect(IsVertical(), ToPixels(native), width, height, m_thumbOffset);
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

void CNewSliderCtrl::OnMouseMove(UINT flags, CPoint point)
{
    {
        CClientDC dc(this);
        DrawTrack(&dc, FALSE);
    }
    Default();
}
