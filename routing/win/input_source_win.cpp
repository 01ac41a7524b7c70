// The input-source combo box, the source caption and the high-level mix-in
// switch of the main window.
#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "res/resource.h"
#include "routing/input_source.h"
#include "view/model_layout.h"

namespace kestra {

namespace {
constexpr int INPUT_SOURCE_COMBO = 9;
}  // namespace

void CKestraDlg::FillInputSourceCombo(int deviceType)
{
    constexpr COLORREF ITEM_COLOUR = 0xCCCCCC;
    CMyComboBox& combo = m_combos[INPUT_SOURCE_COMBO];
    const std::vector<int> items = InputSourceComboItems(deviceType);
    // The new first item goes in before the old list is cleared, so the box
    // never stands empty.
    combo.InsertItem(0, LoadAppString(static_cast<UINT>(items.front())), 0, ITEM_COLOUR);
    combo.SetCurSel(0);
    while (combo.GetCount() > 1)
        combo.RemoveItem(1);
    for (size_t i = 1; i < items.size(); ++i)
        combo.AddItem(LoadAppString(static_cast<UINT>(items[i])), 0, ITEM_COLOUR);
}

void CKestraDlg::OnCbnSelchangeInputSource()
{
    const int source = InputSourceOfComboItem(m_combos[INPUT_SOURCE_COMBO].GetCurSel());
    if (source == 0)
        return;
    {
        std::lock_guard lock(m_link.ModelMutex());
        g_model.inputSource = source;
    }
    // The chosen source goes out, not whatever a reply has written meanwhile;
    // the labels, caption and switch follow at the next status tick.
    m_link.SendInputSource(static_cast<uint8_t>(source));
}

void CKestraDlg::ShowInputSourceCaption(int source)
{
    m_modeLabels[2].SetWindowText(LoadAppString(IDS_SRC_PREFIX) + LoadAppString(static_cast<UINT>(InputSourceNameId(source))));
}

void CKestraDlg::SyncInputSourceCombo(int source, int deviceType)
{
    const int item = ComboItemOfInputSource(source, deviceType);
    // A source the list does not reach shows as no selection. Asked for an
    // index beyond the list, Windows clears the selection but Wine keeps the
    // old one, so the clearing is asked for outright.
    CMyComboBox& combo = m_combos[INPUT_SOURCE_COMBO];
    combo.SetCurSel(item >= 0 && item < combo.GetCount() ? item : -1);
    const int show = HighMixSwitchShown(source, deviceType) ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_HIGH_MIX_CHECK, IDC_HIGH_MIX_LABEL})
        if (HWND control = GetDlgItemHandle(id))
            ::ShowWindow(control, show);
    InvalidateItem(IDC_HIGH_MIX_CHECK);
}

void CKestraDlg::OnBnClickedHighMix()
{
    // The button repaints itself as its click ends.
    std::lock_guard lock(m_link.ModelMutex());
    ToggleHighMix(g_model, g_model.inputSource);
}

void CKestraDlg::OnStnClickedHighMix()
{
    {
        std::lock_guard lock(m_link.ModelMutex());
        ToggleHighMix(g_model, g_model.inputSource);
    }
    InvalidateItem(IDC_HIGH_MIX_CHECK);
}

}  // namespace kestra
