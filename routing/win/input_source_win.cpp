// The input-source combo box rebuilt for a device type.
#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "view/model_layout.h"

namespace kestra {

void CKestraDlg::FillInputSourceCombo(int deviceType)
{
    constexpr COLORREF ITEM_COLOUR = 0xCCCCCC;
    CMyComboBox& combo = m_combos[9];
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

}  // namespace kestra
