// The main window's side of the device presets and of channel renaming.
#include <algorithm>

#include "app/kestradlg.h"
#include "app/messages.h"
#include "presets/device_presets.h"
#include "presets/win/preset_dialogs.h"
#include "presets/win/win_code_page.h"
#include "res/control_ids.h"

namespace kestra {

namespace {

std::array<NameBytes, PRESET_SLOTS> PresetNames(const DeviceLink& link)
{
    // Zero-filled first, then each slot's name is read from the link for the dialogs to list.
    std::array<NameBytes, PRESET_SLOTS> names{};
    for (int s = 0; s < PRESET_SLOTS; ++s)
        names[static_cast<size_t>(s)] = link.PresetName(s);
    return names;
}

}  // namespace

void CKestraDlg::OnSavePresetToDevice()
{
    CSaveModeToDsp dialog(m_link.presetSlot.load(), PresetNames(m_link));
    if (dialog.DoModal() != IDOK)
        return;
    CString name;
    dialog.GetPresetName(name);
    SavePresetToDevice(m_link, dialog.GetSelectedSlot(), ToU16(name), SystemCodePage());
}

void CKestraDlg::OnLoadPresetFromDevice()
{
    CImportModeDsp dialog(m_link.presetSlot.load(), PresetNames(m_link));
    if (dialog.DoModal() != IDOK)
        return;
    // The load goes through the read-back timer, not straight through the link.
    m_timers.readBack().LoadPresetFromProcessor(dialog.GetSelectedSlot());
}

void CKestraDlg::OnDeletePresetsOnDevice()
{
    CDialogDelectModeDsp dialog(m_link);
    dialog.DoModal();
}

void CKestraDlg::RenameChannel(int channel)
{
    // A channel outside 0 to CHANNEL_COUNT-1 does nothing.
    if (channel < 0 || channel >= CHANNEL_COUNT)
        return;
    const std::string stored = m_link.ChannelNameAnsi(channel);
    NameBytes field{};
    // The stored name is cut to the fixed field; a shorter name leaves the rest zero.
    std::copy_n(stored.begin(), std::min(stored.size(), field.size()), field.begin());
    CSaveChannelName dialog(channel, field);
    if (dialog.DoModal() != IDOK)
        return;
    CString name;
    dialog.GetChannelName(name);
    RenameChannelOnDevice(m_link, channel, ToU16(name), SystemCodePage());
    // Sent synchronously, so handlers see the new name before this returns.
    SendMessage(WM_CHANNEL_NAME_CHANGED, static_cast<WPARAM>(channel));
}

void CKestraDlg::OnRenameChannel(UINT id)
{
    const auto& ids = res::CHANNEL_BUTTON_IDS;
    // The button's position in CHANNEL_BUTTON_IDS is the channel number; an id not in the list is
    // ignored.
    const auto at = std::find(ids.begin(), ids.end(), static_cast<int>(id));
    if (at != ids.end())
        RenameChannel(static_cast<int>(at - ids.begin()));
}

}  // namespace kestra
