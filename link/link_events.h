// The one channel from the link's worker threads to the window side. The
// program implements it with SendMessage (where the dispatcher must wait for
// the window's handler) and PostMessage; tests implement it directly.
//
// Every call arrives on the thread that caused it, mostly a reply dispatcher,
// and never while the link holds its model mutex, so a handler may lock it.
#pragma once

namespace kestra {

enum class ParamBlock { EqUser, EqUser2, EqUser3 };

enum class LinkMessage {
    HidSendOverflow,     // a payload over 62 bytes while the USB device is open
    SerialSendOverflow,  // a payload over 131 bytes for the TCP link
    SendRingFull,        // 49 commands already wait; the new one was refused
    BackupIncomplete,    // a whole-device backup missed blocks or got too many
    AddressRefused,      // the processor's address is outside loopback, and this build connects to loopback only
};

// The program's texts of the two overflow messages and of the refused
// address (UTF-8); null for the others, whose texts come from the string
// table of the window side.
const char* LinkMessageText(LinkMessage msg);

struct LinkEvents {
    virtual ~LinkEvents() = default;
    // First device information of a connection: the device is identified and
    // the version text stored (WM_DEVICE_INFO_RECEIVED, sent).
    virtual void OnDeviceInfo() {}
    // Every chunk of a block has arrived and sits in both copies
    // (WM_EQUSER_RECEIVED, WM_EQUSER2_RECEIVED, WM_EQUSER3_RECEIVED, sent).
    virtual void OnBlockComplete(ParamBlock block) {}
    // The last chunk of the main block has brought the progress count to
    // 1000, after the block's decode (WM_PROGRESS_DONE, posted): the
    // progress dialog need not wait for its next poll to close.
    virtual void OnProgressDone() {}
    // A channel name arrived (WM_CHANNEL_NAME_CHANGED, posted).
    virtual void OnChannelNameChanged(int channel) {}
    // The processor asks for the firmware update and the window side must
    // start it (WM_DEVICE_BOOTMODE, posted).
    virtual void OnBootMode() {}
    // The processor confirmed a preset store ("Save the data successfully!",
    // WM_PRESET_SAVED, posted: replies keep flowing while the box is shown).
    virtual void OnPresetSaved() {}
    // The USB device went away (WM_DEVICE_DISCONNECTED, posted).
    virtual void OnDisconnected() {}
    virtual void OnMessage(LinkMessage msg) {}
};

}  // namespace kestra
