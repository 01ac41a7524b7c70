// Binding the main window's entry boxes to their template controls, and
// finding a box by its row and index.
#include "app/kestradlg.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

void CKestraDlg::InitGainEdits()
{
    for (int c = 6; c < CHANNEL_COUNT; ++c) m_gainEdits[c - 6].SetChannel(c, 0);
    CWnd* linked[17] = {};
    for (int c = 0; c < 6; ++c) {
        linked[c] = &m_levelSliders[c];
        linked[11 + c] = GetDlgItem(res::MUTE_BUTTON_IDS[static_cast<size_t>(c)]);
    }
    auto bind = [&](auto& box, int channel) {
        box.SubclassDlgItem(static_cast<UINT>(res::GAIN_EDIT_IDS[static_cast<size_t>(channel)]), this);
        // The five other boxes of CH1 to CH6, in channel order.
        for (int other = 0, slot = 6; other < 6; ++other)
            if (other != channel) linked[slot++] = &GainEdit(other);
        box.SetLinkedControls(linked);
    };
    bind(std::get<0>(m_fixedGainEdits), 0);
    bind(std::get<1>(m_fixedGainEdits), 1);
    bind(std::get<2>(m_fixedGainEdits), 2);
    bind(std::get<3>(m_fixedGainEdits), 3);
    bind(std::get<4>(m_fixedGainEdits), 4);
    bind(std::get<5>(m_fixedGainEdits), 5);
    // CH9 to CH16 are bound by the data exchange.
    for (int c = 6; c < 8; ++c)
        m_gainEdits[c - 6].SubclassDlgItem(static_cast<UINT>(res::GAIN_EDIT_IDS[static_cast<size_t>(c)]), this);
}

void CKestraDlg::InitBandFreqEdits()
{
    m_bandFreqEdits.ForEach(
        [this](CEdit& box, int band) { box.SubclassDlgItem(static_cast<UINT>(res::BAND_FREQ_EDIT_IDS[static_cast<size_t>(band)]), this); });
    CreateEditFont();
    m_bandFreqEdits.ForEach([this](CEdit& box, int) { box.SetFont(&m_editFont); });
    // The grid places all four rows at once: numbers, frequency, Q and gain.
    ApplyPlacements(LayoutGroup::EqGrid);
}

void CKestraDlg::InitBandGainEdits()
{
    m_bandGainEdits.ForEach([this](auto& box, int band) {
        box.SubclassDlgItem(static_cast<UINT>(res::BAND_GAIN_EDIT_IDS[static_cast<size_t>(band)]), this);
        box.SetSlider(&m_bandSliders[band]);
        box.SetFont(&m_editFont);
    });
}

void CKestraDlg::InitBandQEdits()
{
    m_bandQEdits.ForEach([this](CEdit& box, int band) {
        box.SubclassDlgItem(static_cast<UINT>(res::BAND_Q_EDIT_IDS[static_cast<size_t>(band)]), this);
        box.SetFont(&m_editFont);
    });
}

void CKestraDlg::SubclassDelayEdits()
{
    for (int c = 0; c < CHANNEL_COUNT; ++c) m_delayEdits[c].SetChannel(c);
    // CH9 to CH16 are bound by the data exchange.
    for (int c = 0; c < 8; ++c)
        m_delayEdits[c].SubclassDlgItem(static_cast<UINT>(res::DELAY_EDIT_IDS[static_cast<size_t>(c)]), this);
}

void CKestraDlg::InitFilterFreqEdits()
{
    m_hpfFreqEdit.SubclassDlgItem(IDC_HPF_FREQ, this);
    m_lpfFreqEdit.SubclassDlgItem(IDC_LPF_FREQ, this);
    ApplyPlacements(LayoutGroup::Crossover);
}

CWnd* CKestraDlg::FindEntryBox(BoxRef box)
{
    const int i = box.index;
    const bool band = i >= 0 && i < BAND_COUNT;
    const bool channel = i >= 0 && i < CHANNEL_COUNT;
    switch (box.row) {
    case BoxRow::BandFreq: return band ? &m_bandFreqEdits[i] : nullptr;
    case BoxRow::BandGain: return band ? &m_bandGainEdits[i] : nullptr;
    case BoxRow::BandQ: return band ? &m_bandQEdits[i] : nullptr;
    case BoxRow::HighPassFreq: return &m_hpfFreqEdit;
    case BoxRow::LowPassFreq: return &m_lpfFreqEdit;
    case BoxRow::Delay: return channel ? &m_delayEdits[i] : nullptr;
    case BoxRow::Level: return channel ? &GainEdit(i) : nullptr;
    }
    return nullptr;
}

}  // namespace kestra
