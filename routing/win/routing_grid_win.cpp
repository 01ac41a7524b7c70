// The routing grid's cells and labels, and the labels following the source.
#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "routing/routing_grid.h"
#include "routing/routing_labels.h"

namespace kestra {

// ClickRoutingCell reads and updates g_model only while the model mutex is held, and the resulting
// EqView is applied after the lock is released, so the window update never runs under the mutex.
void CKestraDlg::OnRoutingCellClicked(int output, int input)
{
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = ClickRoutingCell(g_model, output, input);
    }
    ApplyEqView(view);
}

void CKestraDlg::OnRoutingCell(UINT id)
{
    // An id that RoutingCellOfId does not map to a cell is ignored, and no model access happens
    // for it.
    if (const auto cell = RoutingCellOfId(static_cast<int>(id)))
        OnRoutingCellClicked(cell->output, cell->input);
}

void CKestraDlg::OnRoutingLabelClicked(UINT id)
{
    // The device type is copied under the lock and then used unlocked, because the label-to-cell
    // mapping depends on it. OnRoutingCellClicked takes the lock again on its own.
    int type;
    {
        std::lock_guard lock(m_link.ModelMutex());
        type = g_model.deviceType;
    }
    if (const auto cell = RoutingCellOfLabel(static_cast<int>(id), type))
        OnRoutingCellClicked(cell->output, cell->input);
}

void CKestraDlg::UpdateInputSourceLabels(int shownSource, int source, int deviceType)
{
    RoutingLabelPlan plan;
    {
        std::lock_guard lock(m_link.ModelMutex());
        plan = PlanInputSourceLabels(shownSource, source, deviceType, g_model.inputLabelMode);
        // The plan's label mode is written back inside the same lock, so the next call plans from
        // the updated mode.
        g_model.inputLabelMode = plan.labelMode;
    }
    ApplyEqView(plan.view);
}

}  // namespace kestra
