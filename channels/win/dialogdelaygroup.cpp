/*
 * Connects the delay-group dialog's channel, group and delete button rows to its DelayGroupEditor
 * and sets up the dialog's texts and layout at start. Each click is turned into an index within
 * its button row. The editor changes its state, and the items it reports are repainted. FaceOf
 * asks the same editor how each button should look.
 */
#include "channels/win/dialogdelaygroup.h"

#include "app/app_globals.h"
#include "channels/delay_dialog_ids.h"
#include "channels/win/delay_dialog_frame.h"

namespace kestra {

const MessageMap* DialogDelayGroup::ClassMessageMap() noexcept
{
    // Each row maps a whole array of button ids to one handler, which receives the id that was
    // clicked.
    static constexpr MsgEntry rows[] = {
        HandleControlIds<BN_CLICKED, res::DG_CHANNEL_BUTTON_IDS, &DialogDelayGroup::OnChannelButton>(),
        HandleControlIds<BN_CLICKED, res::DG_GROUP_BUTTON_IDS, &DialogDelayGroup::OnGroupButton>(),
        HandleControlIds<BN_CLICKED, res::DG_DELETE_BUTTON_IDS, &DialogDelayGroup::OnDeleteButton>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CDelayToolDialog>(rows);
    return &map;
}

DialogDelayGroup::DialogDelayGroup(const ChannelNames& names, uint16_t currentGroup,
                                   const uint16_t (&masks)[CHANNEL_COUNT], CWnd* parent)
    : CDelayToolDialog(IDD_DELAY_GROUP, parent, IDC_DG_TITLE, &DelayGroupTextColour),
      m_editor(names, currentGroup, masks)
{
}

BOOL DialogDelayGroup::OnInitDialog()
{
    CDelayToolDialog::OnInitDialog();
    const DialogLayout layout = DelayGroupLayout(DelayDialogBand(), ModelDeviceType(), DelayDialogCloseSize());
    CreateFonts(layout);
    // Each pair is a control id and its string id. All three controls get the font that
    // CreateFonts made from the layout.
    const std::pair<int, UINT> texts[] = {
        {IDC_DG_TITLE, IDS_DELAY_GROUP}, {IDC_DG_PROMPT, IDS_SELECT_CHANNEL}, {IDC_DG_GROUPS_LABEL, IDS_DELAY_GROUP_LABEL}};
    for (const auto& [id, text] : texts) {
        SetDlgItemText(id, LoadAppString(text));
        if (CWnd* item = GetDlgItem(id)) item->SetFont(&m_font);
    }
    ApplyDialogLayout(*this, layout);
    return TRUE;
}

// The id's position in DG_CHANNEL_BUTTON_IDS is the channel index. It is handed to the editor
// unchecked, as are the group indexes in the two handlers below.
void DialogDelayGroup::OnChannelButton(UINT id) { ToggleChannel(res::IndexIn(res::DG_CHANNEL_BUTTON_IDS, static_cast<int>(id))); }

void DialogDelayGroup::OnGroupButton(UINT id) { SelectGroup(res::IndexIn(res::DG_GROUP_BUTTON_IDS, static_cast<int>(id))); }

void DialogDelayGroup::OnDeleteButton(UINT id) { DeleteGroup(res::IndexIn(res::DG_DELETE_BUTTON_IDS, static_cast<int>(id))); }

}  // namespace kestra
