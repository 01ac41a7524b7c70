/*
 * Connects the sub setup dialog's channel buttons to its SubSetupEditor and sets the title, prompt
 * and layout at start. A click becomes a channel index and the editor toggles that channel. The
 * items the editor reports are then repainted, each drawn as FaceOf describes.
 */
#include "channels/win/dialogsubsetup.h"

#include "app/app_globals.h"
#include "channels/delay_dialog_ids.h"
#include "channels/win/delay_dialog_frame.h"

namespace kestra {

const MessageMap* DialogSubSetup::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        HandleControlIds<BN_CLICKED, res::SUB_CHANNEL_BUTTON_IDS, &DialogSubSetup::OnChannelButton>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CDelayToolDialog>(rows);
    return &map;
}

DialogSubSetup::DialogSubSetup(const ChannelNames& names, uint16_t mask, CWnd* parent)
    : CDelayToolDialog(IDD_SUB_SETUP, parent, IDC_SUB_TITLE, &SubSetupTextColour),
      m_editor(names, mask)
{
}

BOOL DialogSubSetup::OnInitDialog()
{
    CDelayToolDialog::OnInitDialog();
    const DialogLayout layout = SubSetupLayout(DelayDialogBand(), ModelDeviceType(), DelayDialogCloseSize());
    CreateFonts(layout);
    SetDlgItemText(IDC_SUB_TITLE, LoadAppString(IDS_SUB_SETUP));
    // The prompt is made of two string resources joined end to end.
    SetDlgItemText(IDC_SUB_PROMPT, LoadAppString(IDS_SELECT_CHANNEL) + LoadAppString(IDS_UP_TO_4_CHANNELS));
    for (int id : {IDC_SUB_TITLE, IDC_SUB_PROMPT})
        if (CWnd* item = GetDlgItem(id)) item->SetFont(&m_font);
    ApplyDialogLayout(*this, layout);
    return TRUE;
}

// Repaints whichever items the editor's ToggleChannel returns.
void DialogSubSetup::ToggleChannel(int channel) { InvalidateItems(m_editor.ToggleChannel(channel)); }

void DialogSubSetup::OnChannelButton(UINT id) { ToggleChannel(res::IndexIn(res::SUB_CHANNEL_BUTTON_IDS, static_cast<int>(id))); }

}  // namespace kestra
