// CDialogSetup (template 304): the settings of the processor and the program
// as a whole. The high-level mix volume, auto mute and power save take effect
// as they change, by messages to the main window; the language is written
// for the next start; the three action buttons close the dialog and then
// hand their action to the main window.
#pragma once

#include "controls/entry_box.h"
#include "controls/mycombobox.h"
#include "controls/secondarydialog.h"
#include "presets/setup.h"

namespace kestra {

class CDialogSetup : public CSecondaryDialog {
public:
    // The high-level mix volume (attenuation in dB) and the processor's power word.
    CDialogSetup(int mixVolume, unsigned powerWord, CWnd* parent = nullptr);

    int MixVolume() const { return m_mixVolume; }
    PowerSettings Power() const { return {m_autoMuteIndex, m_powerSaveOn, m_powerSaveSeconds}; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter never closes the dialog.
    void OnOK() override {}

    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnFirmwareUpdate();
    void OnFactoryReset();
    void OnAboutButton();
    LRESULT OnLevelStep(WPARAM key, LPARAM);
    LRESULT OnLevelCommit(WPARAM, LPARAM);
    void OnLanguageChange();
    void OnAutoMuteChange();
    void OnPowerSaveToggle();
    LRESULT OnSecondsStep(WPARAM key, LPARAM);
    LRESULT OnSecondsCommit(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void ShowMixVolume();
    void ShowPowerSaveSeconds();
    void SendPowerSettings();
    void SendMixVolume();
    // Closes the dialog, then asks the main window for the action.
    void CloseAndAct(SetupAction action);
    void FillCombos(const SetupLayout& layout);
    void ApplyLayout(const SetupLayout& layout);

    CBrush m_blackBrush;
    CFont m_labelFont;
    CFont m_titleFont;
    CFont m_buttonFont;
    CEditVol m_editMixVolume;
    int m_mixVolume;
    uint8_t m_powerSaveOn;
    uint16_t m_powerSaveSeconds;
    uint8_t m_autoMuteIndex;
    CMyComboBox m_comboLanguage;
    CMyComboBox m_comboAutoMute;
    CNewEdit m_editSeconds;
    SetupGate m_gate = SetupGate::Rows;
};

}  // namespace kestra
