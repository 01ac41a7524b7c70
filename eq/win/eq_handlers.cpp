// The main window's equaliser and crossover handlers: band lamps, bypass-all,
// mode switch, reset, the filter type and slope boxes and the vertical
// sliders. Each asks the rules in eq/ what to change and carries out the
// window commands they answer.
#include <mutex>
#include <string>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "channels/strip.h"
#include "app/messages.h"
#include "eq/band_controls.h"
#include "eq/crossover_select.h"
#include "eq/eq_reset.h"
#include "eq/slider_dispatch.h"
#include "eq/win/dialogreseteq.h"
#include "res/control_ids.h"

namespace kestra {

namespace {

// Answers the band whose reset button has this id, or -1 when none does.
int BandOfButton(UINT id)
{
    for (size_t b = 0; b < res::BAND_RESET_BUTTON_IDS.size(); ++b)
        if (static_cast<UINT>(res::BAND_RESET_BUTTON_IDS[b]) == id) return static_cast<int>(b);
    return -1;
}

CrossoverSetting SettingOfCombo(UINT id)
{
    for (int s = 0; s < CROSSOVER_SETTING_COUNT; ++s)
        if (static_cast<UINT>(CrossoverComboId(static_cast<CrossoverSetting>(s))) == id)
            return static_cast<CrossoverSetting>(s);
    // An unknown combo id falls back to the high-pass type setting.
    return HIGH_PASS_TYPE;
}

}  // namespace

// Goes through the same table as OnVScroll, so an id the table marks NONE gives nullptr.
CNewSliderCtrl* CKestraDlg::SliderById(int id)
{
    const SliderTarget target = FindVerticalSlider(id);
    switch (target.kind) {
    case SliderKind::CHANNEL_LEVEL: return &m_levelSliders[target.index];
    case SliderKind::MASTER: return &m_masterSlider;
    case SliderKind::BAND: return &m_bandSliders[target.index];
    case SliderKind::NONE: break;
    }
    return nullptr;
}

void CKestraDlg::ApplyEqView(const EqView& view)
{
    // Commands run in the order the rules produced them, so focus or selection commands can rely
    // on earlier text changes.
    for (const EqViewCommand& c : view) {
        switch (c.kind) {
        case EqViewCommand::SET_TEXT:
            SetDlgItemText(c.id, controls::Utf8ToWide(c.text));
            break;
        case EqViewCommand::SET_SLIDER_POS:
            // A SET_SLIDER_POS for an id that is no vertical slider is ignored.
            if (CNewSliderCtrl* slider = SliderById(c.id)) {
                slider->SetPos(c.value);
                slider->Invalidate();
            }
            break;
        case EqViewCommand::SELECT_ALL_TEXT:
            // A start of 0 and an end of -1 select the whole text.
            SendDlgItemMessage(c.id, EM_SETSEL, 0, -1);
            break;
        case EqViewCommand::SET_FOCUS:
            if (HWND item = GetDlgItemHandle(c.id)) ::SetFocus(item);
            break;
        case EqViewCommand::INVALIDATE:
            InvalidateItem(c.id);
            break;
        case EqViewCommand::ENABLE:
            if (HWND item = GetDlgItemHandle(c.id)) ::EnableWindow(item, c.value != 0);
            break;
        case EqViewCommand::SELECT_GRAPH_BAND:
        case EqViewCommand::SET_GRAPH_PARAMETRIC_MODE:
            ApplyGraphCommand(c);
            break;
        case EqViewCommand::REFRESH_EQ_CONTROLS:
            RefreshEqControls();
            break;
        case EqViewCommand::SET_STRING:
            SetDlgItemText(c.id, LoadAppString(static_cast<UINT>(c.value)));
            break;
        case EqViewCommand::REFRESH_DELAY_TEXT:
            // The channel comes from the command's value, so it is checked before it indexes
            // m_delayEdits.
            if (c.value >= 0 && c.value < CHANNEL_COUNT) m_delayEdits[c.value].RefreshText();
            break;
        case EqViewCommand::REFRESH_GRAPH:
            RefreshGraph(c.value != 0);
            break;
        case EqViewCommand::REDRAW_CHANNEL_BUTTONS:
            RedrawChannelButtons();
            break;
        case EqViewCommand::REDRAW_AREA:
            RedrawControlArea(*this, c.id);
            break;
        }
    }
}

void CKestraDlg::OnBnClickedBandButton(UINT id)
{
    EqView view;
    {
        // The lock covers only building the view; ApplyEqView runs after it is released, and
        // ApplyGraphCommand takes the lock again itself.
        std::lock_guard lock(m_link.ModelMutex());
        view = ClickBandButton(g_model, BandOfButton(id));
    }
    ApplyEqView(view);
}

void CKestraDlg::OnBnClickedBypassEq()
{
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        view = ClickBypassEq(g_model);
    }
    ApplyEqView(view);
}

// No lock is taken: the mode rules read only m_peqMode, not the model.
void CKestraDlg::OnBnClickedEqMode() { ApplyEqView(ClickEqMode(m_peqMode)); }

void CKestraDlg::UpdateEqEditMode() { ApplyEqView(kestra::UpdateEqEditMode(m_peqMode)); }

void CKestraDlg::OnBnClickedResetEq()
{
    DialogResetEQ dialog(this);
    // Cancel or Esc leaves the model as it was.
    if (dialog.DoModal() != IDOK)
        return;
    EqView view;
    {
        std::lock_guard lock(m_link.ModelMutex());
        // The choice is read after DoModal returned, and the dialog object still holds it.
        view = ApplyEqReset(g_model, dialog.IsResetAll() != 0);
    }
    ApplyEqView(view);
}

void CKestraDlg::OnCbnSelchangeFilter(UINT id)
{
    const CrossoverSetting setting = SettingOfCombo(id);
    // With no item selected, CB_GETCURSEL answers CB_ERR (-1), which StoreCrossoverSetting
    // refuses, so the graph is left alone.
    const int index = static_cast<int>(SendDlgItemMessage(static_cast<int>(id), CB_GETCURSEL, 0, 0));
    // The lock stays held through ShowCrossoverInGraph, which expects its caller to hold it.
    std::lock_guard lock(m_link.ModelMutex());
    if (StoreCrossoverSetting(g_model, setting, index))
        ShowCrossoverInGraph(setting);
}

LRESULT CKestraDlg::OnFilterSetupChanged(WPARAM setting, LPARAM selection)
{
    // The setting arrives as an unsigned WPARAM, so a negative value shows up as a huge number and
    // fails this check too.
    if (setting >= static_cast<WPARAM>(CROSSOVER_SETTING_COUNT))
        return 0;
    const int id = CrossoverComboId(static_cast<CrossoverSetting>(setting));
    // CB_SETCURSEL does not send CBN_SELCHANGE, so the change handler is called by hand and the
    // value is stored and shown just as for a user's choice.
    SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
    OnCbnSelchangeFilter(static_cast<UINT>(id));
    return 0;
}

void CKestraDlg::OnVScroll(UINT, UINT, CWnd* control)
{
    if (control) {
        const SliderTarget target = FindVerticalSlider(control->GetDlgCtrlID());
        // Every operation takes the position from the slider itself, so each
        // notification of a drag, the final one too, runs it again.
        if (CNewSliderCtrl* slider = SliderById(control->GetDlgCtrlID())) {
            const int position = slider->GetPos();
            EqView view;
            {
                std::lock_guard lock(m_link.ModelMutex());
                // The last branch only ever sees BAND, because SliderById answers nullptr for
                // NONE.
                if (target.kind == SliderKind::CHANNEL_LEVEL)
                    view = MoveChannelSlider(g_model, target.index, position);
                else if (target.kind == SliderKind::MASTER)
                    view = MoveMasterSlider(g_model, position);
                else
                    view = ApplyBandSlider(g_model, target.index, position);
            }
            ApplyEqView(view);
        }
    }
    // Default processing runs for every notification, whether or not a known slider sent it.
    Default();
}

void CKestraDlg::ApplyGraphCommand(const EqViewCommand& command)
{
    // The view is applied outside the earlier lock, so the graph calls take it here.
    std::lock_guard lock(m_link.ModelMutex());
    if (command.kind == EqViewCommand::SELECT_GRAPH_BAND) {
        m_spectrum.SelectBand(command.value);
    } else if (command.kind == EqViewCommand::SET_GRAPH_PARAMETRIC_MODE) {
        m_spectrum.SetParametricMode(command.value);
    }
}

// The caller holds the model mutex.
void CKestraDlg::ShowCrossoverInGraph(CrossoverSetting setting) { ShowCrossoverChange(g_model, m_spectrum, setting); }

}  // namespace kestra
