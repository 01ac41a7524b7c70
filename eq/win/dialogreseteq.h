// DialogResetEQ: asks whether button 1244 resets the equaliser of the
// current channel or of all channels. Two owner-drawn marks work as a pair of
// radio buttons (their labels answer clicks too); OK ends with IDOK, Cancel
// and Esc with IDCANCEL. The opener reads the choice after it closed.
#pragma once

#include "controls/secondarydialog.h"

namespace kestra {

class DialogResetEQ : public CSecondaryDialog {
public:
    explicit DialogResetEQ(CWnd* parent = nullptr);

    int IsResetAll() const { return m_resetAll; }

protected:
    BOOL OnInitDialog() override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnBnClickedResetSelected();
    void OnBnClickedResetAllChannels();

    DECLARE_MESSAGE_MAP()

private:
    void Choose(int resetAll);

    CFont m_labelFont;
    CFont m_titleFont;
    CFont m_buttonFont;
    int m_resetAll = 0;
};

}  // namespace kestra
