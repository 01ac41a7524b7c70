// The main window's delay tools: the unit buttons, the Delay Group, Sub Setup
// and delay calculator dialogs, and what their results change.
#include <algorithm>
#include <iterator>
#include <mutex>

#include "app/kestradlg.h"
#include "app/messages.h"
#include "channels/delay_tools.h"
#include "channels/win/dialogdelaycale.h"
#include "channels/win/dialogdelaygroup.h"
#include "channels/win/delay_dialog_frame.h"
#include "channels/win/dialogsubsetup.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

void CKestraDlg::OnDelayUnitButtonOf(UINT) { OnDelayUnitButton(); }

void CKestraDlg::OnDelayUnitButton()
{
    {
        std::lock_guard lock(m_link.ModelMutex());
        // A new unit changes every delay box's text, so each box is refreshed and the unit buttons
        // are redrawn.
        CycleDelayUnit(g_model);
    }
    for (CEditDelayBox& box : m_delayEdits) box.RefreshText();
    RedrawDelayUnitButtons();
}

void CKestraDlg::OnDelayGroup()
{
    // The groups as they stand now: a first identification clears them from
    // the reply thread.
    uint16_t current;
    uint16_t groups[CHANNEL_COUNT];
    {
        std::lock_guard lock(m_link.ModelMutex());
        current = g_model.currentDelayGroup;
        std::copy(std::begin(g_model.delayGroups), std::end(g_model.delayGroups), groups);
    }
    // The dialog works on these copies; the model is written only on OK, under the lock again.
    DialogDelayGroup dialog(ChannelNamesOf(m_link), current, groups);
    if (dialog.DoModal() != IDOK) return;
    {
        std::lock_guard lock(m_link.ModelMutex());
        dialog.Editor().Commit(g_model);
    }
    // wParam 1 tells OnGroupsChanged that the Delay Group dialog ended; the groups are already in
    // the model.
    SendMessage(WM_GROUPS_CHANGED, 1, 0);
}

void CKestraDlg::OnSubSetup()
{
    uint16_t mask;
    {
        std::lock_guard lock(m_link.ModelMutex());
        mask = g_model.subSetupMask;
    }
    DialogSubSetup dialog(ChannelNamesOf(m_link), mask);
    if (dialog.DoModal() != IDOK) return;
    // Sub Setup leaves the model write to OnGroupsChanged, with wParam 0 and the new mask in
    // lParam.
    SendMessage(WM_GROUPS_CHANGED, 0, static_cast<LPARAM>(dialog.Editor().m_mask));
}

void CKestraDlg::OnDelayCalc()
{
    CDialogDelayCale dialog(ChannelNamesOf(m_link));
    // The calculator starts from the distances kept in m_delayCalcValues; the return value of
    // DoModal is not used here.
    dialog.SetDistances(m_delayCalcValues);
    dialog.DoModal();
}

LRESULT CKestraDlg::OnGroupsChanged(WPARAM result, LPARAM mask)
{
    GroupsChangedView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = GroupsChanged(g_model, result, mask);
    }
    // The level views, channel button repaints and unit button redraw all come from one
    // GroupsChanged call and are applied after the lock is released.
    ShowLevelViews(view.levels);
    if (view.channelButtons)
        for (int id : res::CHANNEL_BUTTON_IDS) InvalidateItem(id);
    if (view.unitButtons) RedrawDelayUnitButtons();
    return 0;
}

LRESULT CKestraDlg::OnDelayCalcResult(WPARAM channel, LPARAM steps)
{
    int c;
    {
        std::lock_guard lock(m_link.ModelMutex());
        c = DelayCalcResult(g_model, m_delayCalcValues, channel, steps);
    }
    // A negative result means no delay box needs fresh text.
    if (c >= 0) m_delayEdits[c].RefreshText();
    return 0;
}

}  // namespace kestra
