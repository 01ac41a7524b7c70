// CDialogDelayCale (template 306): the delay calculator. Each box holds a
// channel's distance in delay steps, typed in the current unit; "Delay Calc"
// sends the main window every channel's delay at once, "Reset" sets every
// distance to 0 first. Only the close button and Esc end it: Enter in a box
// commits the box and leaves the dialog open.
#pragma once

#include "channels/delay_calculator.h"
#include "controls/entry_box.h"
#include "controls/secondarydialog.h"

namespace kestra {

class CDialogDelayCale : public CSecondaryDialog {
public:
    explicit CDialogDelayCale(const ChannelNames& names, CWnd* parent = nullptr);

    void SetDistances(const Distances& distances) { m_calc.SetDistances(distances); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnCalculate();
    void OnReset();
    void OnKillFocusDistance(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    CBrush m_blackBrush;
    CFont m_unitFont;
    CFont m_labelFont;
    CFont m_titleFont;
    CFont m_buttonFont;
    CEditDelayCale m_distanceEdits[CHANNEL_COUNT];
    DelayCalculator m_calc;
};

}  // namespace kestra
