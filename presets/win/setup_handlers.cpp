// The main window's side of the Setup dialog: opening it from the title bar,
// its actions and the high-level mix volume it sets.
#include <mutex>

#include "app/kestradlg.h"
#include "presets/setup.h"
#include "presets/win/dialogsetup.h"

namespace kestra {

namespace {
constexpr uint8_t FACTORY_RESET_COMMAND = 0x17;
}  // namespace

void CKestraDlg::OnSetup()
{
    int mixVolume = 0;
    int powerWord = 0;
    {
        std::lock_guard lock(m_link.ModelMutex());
        mixVolume = g_model.highMixLevel;
        powerWord = g_model.powerSettings;
    }
    // The dialog acts through its messages as it goes; its result says nothing.
    CDialogSetup dialog(mixVolume, static_cast<unsigned>(powerWord));
    dialog.DoModal();
}

LRESULT CKestraDlg::OnSetupAction(WPARAM action, LPARAM powerWord)
{
    if ((action & 0xFF) == SETUP_POWER) {
        // The model's word follows the processor's next information reply.
        m_link.SendPowerSetting(static_cast<int32_t>(powerWord));
        return 0;
    }
    switch (action) {
    case SETUP_FIRMWARE_UPDATE:
        OnImportFirmwareFile();
        break;
    case SETUP_FACTORY_RESET:
        {
            std::lock_guard lock(m_link.ModelMutex());
            ClearForFactoryReset(g_model);
        }
        RedrawCurveButtons();
        RedrawLinkButtons();
        RedrawBridgeButtons();
        m_link.SendCommandByte(FACTORY_RESET_COMMAND);
        break;
    case SETUP_ABOUT:
        OnAbout();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CKestraDlg::OnHighMixLevel(WPARAM level, LPARAM)
{
    std::lock_guard lock(m_link.ModelMutex());
    g_model.highMixLevel = static_cast<int>(level);
    return 0;
}

}  // namespace kestra
