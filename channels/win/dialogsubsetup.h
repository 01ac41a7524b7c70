// DialogSubSetup (template 930): the user picks up to four channels whose
// levels move together. OK leaves the working set for the opener to take;
// the close button and Esc discard it.
#pragma once

#include "channels/sub_setup_editor.h"
#include "channels/win/delay_dialog_frame.h"

namespace kestra {

class DialogSubSetup : public CDelayToolDialog {
public:
    DialogSubSetup(const ChannelNames& names, uint16_t mask, CWnd* parent = nullptr);

    const SubSetupEditor& Editor() const { return m_editor; }
    void ToggleChannel(int channel);

protected:
    BOOL OnInitDialog() override;
    std::optional<DialogButtonFace> FaceOf(int controlId, bool pressed) const override
    {
        return SubSetupButtonFace(m_editor, controlId, pressed);
    }
    void OnChannelButton(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    SubSetupEditor m_editor;
};

}  // namespace kestra
