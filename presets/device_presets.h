// The processor's preset slots and channel names as the small dialogs of the
// main window edit them: what each dialog shows, and what its OK sends.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "link/device_link.h"
#include "presets/name_fields.h"

namespace kestra {

// What the user may type: a preset name in the save dialog, a channel name
// in the rename dialog.
constexpr int PRESET_NAME_MAX_CHARS = 10;
constexpr int CHANNEL_NAME_MAX_CHARS = 6;

// Every slot's name as the dialogs list them, slot 0 first.
std::array<std::u16string, PRESET_SLOTS> SlotNames(const DeviceLink& link, const CodePage& codePage);

// Save, after OK: the slot chosen there becomes the current one, its field
// takes the name, the name goes out at once and the store command follows
// for that slot with the next writer pass. False when nothing was queued.
bool SavePresetToDevice(DeviceLink& link, int slot, std::u16string_view name, const CodePage& codePage);

// Rename, after OK: the channel's field takes the name and goes out at once
// (an empty name clears it, and the button shows the default name).
bool RenameChannelOnDevice(DeviceLink& link, int channel, std::u16string_view name, const CodePage& codePage);

// ---- Deleting presets 1 to 6: bit n - 1 of the mask chooses preset n ----

constexpr int DELETABLE_PRESETS = 6;
constexpr int ALL_PRESETS_MASK = (1 << DELETABLE_PRESETS) - 1;

int TogglePreset(int mask, int preset);
// All with every preset chosen chooses none, else all six.
int ToggleAllPresets(int mask);

// What the delete dialog's status line says.
enum class DeleteStatus { Blank, PleaseCheck, Success };

// Opening the dialog: a confirmation left over from an earlier opening
// belongs to that one and must not show "SUCCESS" in this.
void BeginDeletePresets(DeviceLink& link);
// After the confirmation box: the flag is cleared before the command goes,
// so the processor's acknowledgement can only be this command's.
bool SendConfirmedDelete(DeviceLink& link, int mask, bool confirmed);
// The dialog's timer: true once for each acknowledgement.
bool TakeDeleteAck(DeviceLink& link);

}  // namespace kestra
