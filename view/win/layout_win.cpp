// The main window laid out for its device: skin, window size, every control
// group's place, what is shown and enabled, the routing label texts and the
// model name. The decisions are the layout core's; this only applies them.
#include <algorithm>
#include <mutex>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "controls/bitmap_draw.h"
#include "link/identify.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

int g_skinDeviceType = 255;

LayoutSize ResourceBitmapSize(int id)
{
    const SIZE size = KeptResourceBitmap(id).size;
    return {size.cx, size.cy};
}

void CKestraDlg::ApplyPlacements(LayoutGroup group)
{
    LayoutInput in;
    in.deviceType = m_layout.deviceType;
    in.firmwareDate = m_layout.firmwareDate;
    in.dpi = g_dpiX;
    in.langId = g_langId;
    in.bitmapSize = ResourceBitmapSize;
    CRect client;
    GetClientRect(&client);
    in.clientWidth = client.Width();
    std::vector<Placement> places;
    PlaceGroup(group, in, places);
    for (const Placement& p : places) {
        HWND control = GetDlgItemHandle(p.id);
        if (!control)
            continue;
        // A control already in its place is left alone: a relayout for the
        // same device would otherwise move hundreds of windows onto themselves.
        RECT now;
        ::GetWindowRect(control, &now);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&now), 2);
        const bool placed = now.left == p.rect.x && now.top == p.rect.y;
        const bool sized = now.right - now.left == p.rect.w && now.bottom - now.top == p.rect.h;
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        // Within a relayout the whole window is repainted once at the end,
        // and a control the layout shows is shown by the same call that
        // places it: one call to Wine's server the less for each.
        if (m_relayingOut) {
            flags |= SWP_NOREDRAW | SWP_NOCOPYBITS | SWP_DEFERERASE;
            if (!(::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) &&
                std::binary_search(m_shownByLayout.begin(), m_shownByLayout.end(), p.id))
                flags |= SWP_SHOWWINDOW;
        }
        if (p.move == Move::PositionOnly)
            flags |= SWP_NOSIZE;
        else if (p.move == Move::SizeOnly)
            flags |= SWP_NOMOVE;
        if ((placed || (flags & SWP_NOMOVE)) && (sized || (flags & SWP_NOSIZE)))
            continue;
        ::SetWindowPos(control, nullptr, p.rect.x, p.rect.y, p.rect.w, p.rect.h, flags);
    }
}

void CKestraDlg::RelayoutAll()
{
    // One view of the device per layout: the reply threads may write the
    // identity and the source meanwhile.
    {
        std::lock_guard lock(m_link.ModelMutex());
        m_layout = TakeLayoutSnapshot(g_model, m_timers.status().ShownInputSource());
    }
    m_laidOutType = m_layout.deviceType;
    // The controls this layout shows; OnApplyModelLayout below still applies
    // every show and hide in order, so it has the last word on each.
    m_shownByLayout.clear();
    for (const auto& [id, shown] : DecideModelLayout(m_layout).show)
        if (shown)
            m_shownByLayout.push_back(id);
    std::sort(m_shownByLayout.begin(), m_shownByLayout.end());
    // Several hundred controls move, show and hide: one repaint at the end.
    SetRedraw(FALSE);
    m_relayingOut = true;
    LoadBackgroundSkin();
    // The title buttons follow the right edge the skin has just set.
    LayoutTitleButtons();
    LayoutToolButtons();
    LayoutChannelButtons();
    LayoutGainEdits();
    LayoutMuteButtons();
    LayoutPhaseButtons();
    LayoutChannelSliders();
    LayoutDelayEdits();
    LayoutDelayLabels();
    LayoutDelayUnitButtons();
    LayoutRoutingCells();
    InitRoutingLabelTexts();
    LayoutRoutingLabels();
    LayoutBridgeButtons();
    LayoutLinkButtons();
    LayoutCurveButtons();
    // The graph has just been given its place: its plot follows the new size.
    RefreshGraph(false);
    LayoutStatusLabels();
    LayoutCaptions();
    DrawChannelMarker();
    OnApplyModelLayout(0, 0);
    ShowModelName();
    m_relayingOut = false;
    SetRedraw(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
}

void CKestraDlg::LoadBackgroundSkin()
{
    const int type = m_layout.deviceType;
    m_bkBitmap.DeleteObject();
    m_bkInfo = BITMAP{};
    if (m_bkBitmap.LoadBitmap(static_cast<UINT>(SkinBitmap(type, g_dpiX))))
        m_bkBitmap.GetBitmap(&m_bkInfo);
    const LayoutSize size = WindowSize(type, g_dpiX, {m_bkInfo.bmWidth, m_bkInfo.bmHeight});
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (g_skinDeviceType != type && g_skinDeviceType != 255)
        Invalidate(TRUE);
    g_skinDeviceType = type;
}

void CKestraDlg::LayoutToolButtons() { ApplyPlacements(LayoutGroup::ToolButtons); }
void CKestraDlg::LayoutChannelButtons() { ApplyPlacements(LayoutGroup::ChannelButtons); }
void CKestraDlg::LayoutGainEdits() { ApplyPlacements(LayoutGroup::GainEdits); }
void CKestraDlg::LayoutMuteButtons() { ApplyPlacements(LayoutGroup::MuteButtons); }
void CKestraDlg::LayoutPhaseButtons() { ApplyPlacements(LayoutGroup::PhaseButtons); }
void CKestraDlg::LayoutChannelSliders() { ApplyPlacements(LayoutGroup::ChannelSliders); }
void CKestraDlg::LayoutDelayEdits() { ApplyPlacements(LayoutGroup::DelayEdits); }
void CKestraDlg::LayoutDelayLabels() { ApplyPlacements(LayoutGroup::DelayLabels); }
void CKestraDlg::LayoutDelayUnitButtons() { ApplyPlacements(LayoutGroup::DelayUnitButtons); }
void CKestraDlg::LayoutRoutingCells() { ApplyPlacements(LayoutGroup::RoutingCells); }
void CKestraDlg::LayoutRoutingLabels() { ApplyPlacements(LayoutGroup::RoutingLabels); }
void CKestraDlg::LayoutBridgeButtons() { ApplyPlacements(LayoutGroup::BridgeButtons); }
void CKestraDlg::LayoutLinkButtons() { ApplyPlacements(LayoutGroup::LinkButtons); }
void CKestraDlg::LayoutCurveButtons() { ApplyPlacements(LayoutGroup::CurveButtons); }
void CKestraDlg::LayoutStatusLabels() { ApplyPlacements(LayoutGroup::StatusLabels); }

void CKestraDlg::LayoutCaptions()
{
    ApplyPlacements(LayoutGroup::Captions);
    // The link row's caption only where the routing grid leaves it room.
    if (HWND link = GetDlgItemHandle(IDC_LINK_CAPTION))
        ::ShowWindow(link, LinkCaptionFits(m_layout.deviceType, g_dpiX) ? SW_SHOW : SW_HIDE);
}

void CKestraDlg::InitRoutingLabelTexts()
{
    for (const auto& [id, text] : RoutingLabelTexts(m_layout)) {
        SetDlgItemText(id, LoadAppString(static_cast<UINT>(text)));
        RedrawControlArea(*this, id);
    }
}

LRESULT CKestraDlg::OnApplyModelLayout(WPARAM, LPARAM)
{
    const ModelLayout l = DecideModelLayout(m_layout);
    if (!l.apply)
        return 0;
    FillInputSourceCombo(m_layout.deviceType);
    {
        // Written back under the lock; a source a reply thread has reported
        // since the snapshot stands, and the status tick shows it.
        std::lock_guard lock(m_link.ModelMutex());
        if (l.resetInputSource && g_model.inputSource == m_layout.inputSource)
            g_model.inputSource = 1;
        if (l.resetCurrentChannel)
            g_model.currentChannel = 0;
        g_model.overlayMask = static_cast<uint16_t>(g_model.overlayMask & ~l.overlayClear);
    }
    m_combos[9].SetCurSel(l.sourceSelection);
    if (l.resetCurrentChannel)
        InvalidateItem(res::CHANNEL_BUTTON_IDS[0]);
    // Only what changes: most controls keep their state from one layout to the next.
    for (const auto& [id, shown] : l.show)
        if (HWND control = GetDlgItemHandle(id); control && ((::GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0) != shown)
            ::ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    for (const auto& [id, enabled] : l.enable)
        if (HWND control = GetDlgItemHandle(id); control && (::IsWindowEnabled(control) != FALSE) != enabled)
            ::EnableWindow(control, enabled);
    return 0;
}

void CKestraDlg::ShowModelName()
{
    SetDlgItemText(IDC_MODEL_NAME,
                   CString::FromAnsi(ModelName(m_layout.deviceType, m_layout.deviceVariant, m_layout.modelVariantB)));
    RedrawControlArea(*this, IDC_MODEL_NAME);
}

}  // namespace kestra
