/*
 * Connects the preset and channel-name dialogs to the device link, converting names through the
 * code page. Deletion keeps a bitmask and an acknowledgement flag that opening, sending and
 * polling clear or take in turn.
 */
#include "presets/device_presets.h"

namespace kestra {

std::array<std::u16string, PRESET_SLOTS> SlotNames(const DeviceLink& link, const CodePage& codePage)
{
    std::array<std::u16string, PRESET_SLOTS> names;
    for (int s = 0; s < PRESET_SLOTS; ++s)
        names[static_cast<size_t>(s)] = FieldName(link.PresetName(s), codePage);
    return names;
}

bool SavePresetToDevice(DeviceLink& link, int slot, std::u16string_view name, const CodePage& codePage)
{
    return link.SavePreset(slot, NameField(name, codePage));
}

bool RenameChannelOnDevice(DeviceLink& link, int channel, std::u16string_view name, const CodePage& codePage)
{
    if (channel < 0 || channel >= CHANNEL_COUNT)
        return false;
    link.SetChannelNameAnsi(channel, NameField(name, codePage));
    return link.SendChannelName(channel);
}

int TogglePreset(int mask, int preset)
{
    // A preset outside 1..6 leaves the mask unchanged.
    if (preset < 1 || preset > DELETABLE_PRESETS)
        return mask;
    // Preset 3 flips bit 2, so mask 0b000101 becomes 0b000001.
    return mask ^ (1 << (preset - 1));
}

int ToggleAllPresets(int mask) { return mask == ALL_PRESETS_MASK ? 0 : ALL_PRESETS_MASK; }

void BeginDeletePresets(DeviceLink& link) { link.presetDeleteAck.store(0); }

bool SendConfirmedDelete(DeviceLink& link, int mask, bool confirmed)
{
    link.presetDeleteAck.store(0);
    // The flag is cleared even when the box was declined, and in that case no command goes out.
    return confirmed && link.SendDeletePresets(static_cast<uint16_t>(mask));
}

// Exchange reads and clears in one step, so each acknowledgement is counted only once.
bool TakeDeleteAck(DeviceLink& link) { return link.presetDeleteAck.exchange(0) == 1; }

}  // namespace kestra
