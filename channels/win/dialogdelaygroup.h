// DialogDelayGroup (template 932): the user forms up to sixteen delay groups.
// Channel buttons toggle the current group's members, a group row makes its
// group current, a row's delete button makes it current and empty. OK keeps
// the working masks and the current group for the opener to take; the close
// button and Esc discard them.
#pragma once

#include "channels/delay_group_editor.h"
#include "channels/win/delay_dialog_frame.h"

namespace kestra {

class DialogDelayGroup : public CDelayToolDialog {
public:
    DialogDelayGroup(const ChannelNames& names, uint16_t currentGroup, const uint16_t (&masks)[CHANNEL_COUNT],
                     CWnd* parent = nullptr);

    const DelayGroupEditor& Editor() const { return m_editor; }

    void ToggleChannel(int channel) { InvalidateItems(m_editor.ToggleChannel(channel)); }
    void SelectGroup(int group) { InvalidateItems(m_editor.SelectGroup(group)); }
    void DeleteGroup(int group) { InvalidateItems(m_editor.DeleteGroup(group)); }

protected:
    BOOL OnInitDialog() override;
    std::optional<DialogButtonFace> FaceOf(int controlId, bool pressed) const override
    {
        return DelayGroupButtonFace(m_editor, controlId, pressed);
    }
    void OnChannelButton(UINT id);
    void OnGroupButton(UINT id);
    void OnDeleteButton(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    DelayGroupEditor m_editor;
};

}  // namespace kestra
