// CDialogChInputVol (template 308): the level of every input in every output
// channel, one entry box and one slider per cell. It lays itself out once
// as it opens, for the device type, the DPI band and the source of that
// moment; every edit writes the model at once and closing undoes nothing.
// The rules are routing/mix_dialog.h's; this class only carries them out.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/entry_box.h"
#include "controls/newsliderctrl.h"
#include "controls/secondarydialog.h"
#include "routing/mix_dialog.h"

namespace kestra {

class CDialogChInputVol : public CSecondaryDialog {
public:
    // names: the 16 channel names, copied. modelMutex: held while the dialog
    // reads the source the reply threads write, and while it writes levels.
    CDialogChInputVol(const CString (&names)[CHANNEL_COUNT], CWnd* parent = nullptr,
                      std::recursive_mutex* modelMutex = nullptr);
    ~CDialogChInputVol() override;

    void PaintActiveBand(CDC* dc, CRect client);
    uint8_t FirstActiveRow();
    uint8_t LastActiveRow();
    uint8_t LastChannelIndex();
    int GetRowLabelSource(int controlId);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void InitCloseButton();
    void InitLabels();
    void InitCellEdits();
    void InitCellSliders();

    void OnBnClickedOk() {}
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnPaint();
    LRESULT OnLevelStep(WPARAM output, LPARAM mask);
    LRESULT OnLevelCommit(WPARAM output, LPARAM mask);
    void OnHScroll(UINT code, UINT pos, CWnd* bar);
    LRESULT OnEditFocus(WPARAM key, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    struct Source {
        int source;
        int deviceType;
    };
    // The source and the type, read together once per operation.
    Source ReadSource() const;
    void ApplyCellView(const MixCellView& view);

    CFont m_headerFont;
    CFont m_rowLabelFont;
    CBrush m_blackBrush;
    CEditGain m_cellEdits[CHANNEL_COUNT][INPUT_COUNT];
    CNewSliderCtrl m_cellSliders[CHANNEL_COUNT][INPUT_COUNT];
    CString m_channelNames[CHANNEL_COUNT];
    // The band's slider pictures, loaded once and shared by every slider.
    std::shared_ptr<CNewSliderItem> m_plainStrip, m_litStrip, m_thumb;

    std::recursive_mutex* m_modelMutex;
    std::vector<BYTE> m_template;  // template 308 as it lays out at the program's DPI
    MixDialogLayout m_layout;      // the places of the opening
};

// Moves a cell's slider (when given) to the cell's level and repaints it, and
// writes the cell's text into text.
void RefreshMixCell(CNewSliderCtrl* slider, CString& text, int output, uint32_t mask);

}  // namespace kestra
