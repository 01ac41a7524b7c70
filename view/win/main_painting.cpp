// The main window's own drawing: the owner-drawn buttons, the colours of its
// children, the two link indicators, the line under the current channel, the
// repaint routines other parts call, the channel-select buttons, and the
// response graph's hand-over. The decisions are the view core's; this file
// loads, stretches, draws and releases.
#include <mutex>
#include <string>

#include "app/app_globals.h"
#include "controls/bitmap_draw.h"
#include "app/kestradlg.h"
#include "framework/resources.h"
#include "model/values.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/button_faces.h"
#include "view/channel_marker.h"
#include "view/ctl_colours.h"
#include "view/layout.h"
#include "view/link_indicators.h"

namespace kestra {

namespace {

// The face name every owner-drawn caption is created with; DrawCaption passes it to CreateFont on
// each call, with FF_SWISS as the family.
constexpr const wchar_t* CAPTION_FACE = L"黑体";

// Converts UTF-8 to a CString in two passes: the first call, with no buffer, returns the count of
// wide characters needed, and the second fills a string of exactly that length; "abc" gives n = 3.
// A failed conversion returns 0, which leaves the result empty.
CString Wide(const std::string& utf8)
{
    // An empty input returns early, since a zero-length conversion would report failure rather
    // than an empty count.
    if (utf8.empty())
        return CString();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return CString(std::move(text));
}


// The font is made anew for each caption at face.fontHeight and selected before measuring, so the
// extent below is in the caption's own font; the previous font is put back before the CFont is
// destroyed at scope end.
void DrawCaption(HDC dc, const RECT& item, const ButtonFace& face, const CString& text)
{
    ::SetTextColor(dc, face.colour);
    CFont font;
    font.CreateFont(face.fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, CAPTION_FACE);
    HGDIOBJ previous = ::SelectObject(dc, font);
    UINT format = face.format;
    // A caption at least as wide as its button drops face.format for CAPTION_LEFT: with a 60-pixel
    // item, a 72-pixel text is drawn with CAPTION_LEFT, and a 40-pixel one keeps face.format.
    if (face.leftWhenWider) {
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
        if (extent.cx >= item.right - item.left)
            format = CAPTION_LEFT;
    }
    // DrawTextW takes a writable rectangle, so it gets a copy of the item's.
    RECT r = item;
    ::DrawTextW(dc, text.GetString(), text.GetLength(), &r, format);
    ::SelectObject(dc, previous);
}

// The picture style of the indicator statics: a bitmap, centred.
void MakePictureStatic(HWND control)
{
    // SS_TYPEMASK clears the static's current type before SS_BITMAP is added; the style is written
    // only when it differs, since Show calls this on every call.
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    const LONG picture = (style & ~SS_TYPEMASK) | SS_BITMAP | SS_CENTERIMAGE;
    if (picture != style)
        ::SetWindowLongW(control, GWL_STYLE, picture);
}

}  // namespace

// ---- Owner-drawn buttons -------------------------------------------------------

void CKestraDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    // Only buttons get a face here; Default() below runs for every item either way.
    if (item && item->CtlType == ODT_BUTTON) {
        const ButtonState state{.itemState = item->itemState, .dpi = g_dpiX, .langId = g_langId, .peqMode = m_peqMode};
        std::optional<ButtonFace> face;
        {
            // The face is decided under the model lock, since reply threads write g_model; the
            // drawing happens after it is released.
            std::lock_guard lock(m_link.ModelMutex());
            face = DecideButtonFace(id, g_model, state);
        }
        // With no face nothing is drawn by this handler.
        if (face) {
            StretchBitmap(item->hDC, item->rcItem, face->bitmap);
            // A caption channel of 0 or more wins over captionString; a captionString of 0 means
            // no caption.
            if (face->captionChannel >= 0)
                DrawCaption(item->hDC, item->rcItem, *face,
                            CString::FromAnsi(m_link.ChannelName(face->captionChannel).c_str()));
            else if (face->captionString)
                DrawCaption(item->hDC, item->rcItem, *face, LoadAppString(static_cast<UINT>(face->captionString)));
        }
    }
    Default();
}

// Returns 1 when the channel belongs to a link group (group 0 or more) and 0 otherwise, after
// loading that group's bitmap for the current DPI.
int CKestraDlg::LoadLinkButtonBitmap(unsigned channelBit, CBitmap& bitmap)
{
    int group;
    {
        std::lock_guard lock(m_link.ModelMutex());
        group = LinkGroupOf(g_model, channelBit);
    }
    // The old bitmap is released first, so that LoadBitmap can attach the new one to the same
    // CBitmap.
    bitmap.DeleteObject();
    bitmap.LoadBitmap(static_cast<UINT>(LinkButtonBitmap(group, g_dpiX)));
    return group >= 0 ? 1 : 0;
}

// ---- Colours of the children -------------------------------------------------

HBRUSH CKestraDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // For the dialog itself, or with no control, the id passed on is 0.
    const bool self = control && control->GetSafeHwnd() == m_hWnd;
    const int id = control && !self ? control->GetDlgCtrlID() : 0;
    CtlColourState state;
    {
        std::lock_guard lock(m_link.ModelMutex());
        state.inputSource = g_model.inputSource;
        state.inputLabelMode = g_model.inputLabelMode;
    }
    // The connection flag is atomic and is read outside the model lock.
    state.hidConnected = m_link.hidConnected.load() != 0;
    const CtlColour c = DecideCtlColour(self, static_cast<int>(kind), id, state);
    if (c.setText)
        dc->SetTextColor(c.text);
    if (c.transparent)
        dc->SetBkMode(TRANSPARENT);
    switch (c.brush) {
    case CtlBrush::Null: return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    case CtlBrush::Black: return m_blackBrush;
    // The background colour is set only when the text colour is, so the text cells match the
    // window brush.
    case CtlBrush::Window:
        // The boxes that keep the window brush draw their text on its colour.
        if (c.setText)
            dc->SetBkColor(RGB(40, 44, 51));
        return m_bkBrush;
    }
    // Any brush value not handled above falls back to the window brush.
    return m_bkBrush;
}

// ---- Link indicators ----------------------------------------------------------

void CKestraDlg::IndicatorPicture::Show(HWND control, int bitmapId)
{
    MakePictureStatic(control);
    RECT client{};
    ::GetClientRect(control, &client);
    const int cx = client.right - client.left, cy = client.bottom - client.top;
    // Nothing is reloaded when the bitmap id and client size are unchanged and the static still
    // holds an image; a resize changes cx or cy and so loads again.
    if (bitmapId == m_bitmapId && cx == m_cx && cy == m_cy && ::SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0))
        return;  // already shown: no new bitmap on every paint
    // The picture stretched to the indicator: the static then paints the
    // current state itself, whenever it paints.
    HBITMAP picture = LoadResourceBitmap(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
    if (!picture)
        return;
    // LR_COPYDELETEORG deletes the loaded original once the stretched copy exists; a zero-sized
    // client keeps the bitmap at its natural size.
    if (cx > 0 && cy > 0)
        picture = static_cast<HBITMAP>(::CopyImage(picture, IMAGE_BITMAP, cx, cy, LR_COPYDELETEORG));
    if (!picture)
        return;
    // STM_SETIMAGE hands back the image the static held before.
    HBITMAP old = reinterpret_cast<HBITMAP>(
        ::SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    // The previous picture goes only once the new one is set, and so does a
    // copy the static may have made of it.
    if (old && old != picture && old != m_picture)
        ::DeleteObject(old);
    if (m_picture && m_picture != picture)
        ::DeleteObject(m_picture);
    // The cache fields are written only after a successful set, so a failed load leaves the next
    // call to try again.
    m_picture = picture;
    m_bitmapId = bitmapId;
    m_cx = cx;
    m_cy = cy;
}

void CKestraDlg::ShowLinkTypeIcon()
{
    if (HWND icon = GetDlgItemHandle(IDC_LINK_TYPE_ICON))
        m_linkTypePicture.Show(icon, DecideLinkIndicators(m_link.hidConnected.load() != 0, m_tcpLink.GetState(), g_dpiX).linkType);
}

void CKestraDlg::DrawNetworkStateIcon()
{
    if (HWND icon = GetDlgItemHandle(IDC_NET_STATE_ICON))
        m_tcpStatePicture.Show(icon, DecideLinkIndicators(m_link.hidConnected.load() != 0, m_tcpLink.GetState(), g_dpiX).tcpState);
}

// ---- Channel marker -------------------------------------------------------------

void CKestraDlg::DrawChannelMarker()
{
    int type, current;
    {
        std::lock_guard lock(m_link.ModelMutex());
        type = g_model.deviceType;
        current = g_model.currentChannel;
    }
    const int dpi = g_dpiX;
    // The lambda captures type and dpi by value, so the marker's line for any channel is worked
    // out without the lock.
    const auto strokes = m_marker.MoveTo(current, [type, dpi](int c) { return ChannelMarkerLine(type, dpi, c); });
    CPen marker(PS_SOLID, 0, MARKER_COLOUR);
    CPen erase(PS_SOLID, 0, MARKER_ERASE_COLOUR);
    // The marker is drawn straight onto the window's DC, outside WM_PAINT; the previous pen is
    // restored before the DC is released and before both CPens are destroyed.
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ previous = ::GetCurrentObject(dc, OBJ_PEN);
    for (const MarkerStroke& s : strokes) {
        ::SelectObject(dc, s.erase ? static_cast<HPEN>(erase) : static_cast<HPEN>(marker));
        ::MoveToEx(dc, s.line.x0, s.line.y0, nullptr);
        ::LineTo(dc, s.line.x1, s.line.y1);
    }
    ::SelectObject(dc, previous);
    ::ReleaseDC(m_hWnd, dc);
}

// ---- Repaint routines -------------------------------------------------------------

void CKestraDlg::RedrawChannelButtons()
{
    for (int id : res::CHANNEL_BUTTON_IDS)
        InvalidateItem(id);
    // The marker is redrawn with the buttons so it follows the current channel.
    DrawChannelMarker();
}

void CKestraDlg::RedrawCurveButtons()
{
    for (int id : res::CURVE_BUTTON_IDS)
        InvalidateItem(id);
}

void CKestraDlg::RedrawLinkButtons()
{
    for (int id : res::LINK_BUTTON_IDS)
        InvalidateItem(id);
}

void CKestraDlg::RedrawDelayUnitButtons()
{
    for (int id : res::DELAY_UNIT_BUTTON_IDS)
        InvalidateItem(id);
}

void CKestraDlg::RedrawBridgeButtons()
{
    for (int id : res::BRIDGE_BUTTON_IDS)
        InvalidateItem(id);
}

// ---- Channel selection ------------------------------------------------------------

void CKestraDlg::OnSelectChannel(UINT id)
{
    int channel = -1;
    // A linear search over the channel button ids: the id of CHANNEL_BUTTON_IDS[2] gives channel
    // 2, and an id that matches none returns without changing anything.
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        if (static_cast<UINT>(res::CHANNEL_BUTTON_IDS[static_cast<size_t>(c)]) == id)
            channel = c;
    if (channel < 0)
        return;
    {
        std::lock_guard lock(m_link.ModelMutex());
        g_model.currentChannel = channel;
    }
    // The model is written first so that every redraw below reads the new channel.
    RedrawChannelButtons();
    RefreshEqControls();
    RefreshGraph(true);
    DrawChannelMarker();
}

// ---- Response graph -----------------------------------------------------------------

void CKestraDlg::RefreshGraph(bool redraw)
{
    CRect client;
    if (HWND graph = GetDlgItemHandle(IDC_SPECTRUM))
        ::GetClientRect(graph, &client);
    // The lock is held for the whole graph refresh, since it reads g_model.
    std::lock_guard lock(m_link.ModelMutex());
    kestra::RefreshGraph(m_spectrum.Core(), g_model, GraphRect{client.left, client.top, client.right, client.bottom},
                         m_peqMode, redraw);
}

void CKestraDlg::GraphControls::InvalidateBandButton(int band)
{
    // A band outside 0 to BAND_COUNT - 1 is ignored.
    if (band >= 0 && band < BAND_COUNT)
        m_window.InvalidateItem(res::BAND_RESET_BUTTON_IDS[static_cast<size_t>(band)]);
}

void CKestraDlg::GraphControls::InvalidateGainResetButton() { m_window.InvalidateItem(IDC_BYPASS_EQ); }

// FALSE writes the value as unsigned.
void CKestraDlg::GraphControls::SetHighPassText(int hz) { m_window.SetDlgItemInt(IDC_HPF_FREQ, static_cast<UINT>(hz), FALSE); }

void CKestraDlg::GraphControls::SetLowPassText(int hz) { m_window.SetDlgItemInt(IDC_LPF_FREQ, static_cast<UINT>(hz), FALSE); }

void CKestraDlg::GraphControls::ShowBandFrequency(int band, int hz)
{
    const int id = res::BAND_FREQ_EDIT_IDS[static_cast<size_t>(band)];
    // Each band box gets the focus before its text is set.
    if (CWnd* box = m_window.GetDlgItem(id))
        box->SetFocus();
    m_window.SetDlgItemInt(id, static_cast<UINT>(hz), FALSE);
}

void CKestraDlg::GraphControls::ShowBandQ(int band, double q)
{
    const int id = res::BAND_Q_EDIT_IDS[static_cast<size_t>(band)];
    if (CWnd* box = m_window.GetDlgItem(id))
        box->SetFocus();
    CString text;
    // Two decimals: a q of 0.7071 shows as "0.71".
    text.Format(L"%.2lf", q);
    m_window.SetDlgItemText(id, text);
}

void CKestraDlg::GraphControls::ShowBandGain(int band, int raw)
{
    const int id = res::BAND_GAIN_EDIT_IDS[static_cast<size_t>(band)];
    if (CWnd* box = m_window.GetDlgItem(id))
        box->SetFocus();
    std::string text;
    // The gain text is built as UTF-8 and widened by Wide; the slider then takes the raw value and
    // is repainted.
    FormatBandGain(text, g_model, band);
    m_window.SetDlgItemText(id, Wide(text));
    m_window.m_bandSliders[band].SetPos(raw);
    m_window.m_bandSliders[band].Invalidate();
}

}  // namespace kestra
