// The main window's custom messages. Their values are fixed: the link's
// threads and the secondary dialogs address the window by them.
#pragma once

#include <windows.h>

namespace kestra {

enum : UINT {
    WM_EDIT_FOCUS = WM_USER + 0x64,
    WM_DEVICE_BOOTMODE = WM_USER + 0x65,
    WM_LEVEL_STEP = WM_USER + 0x68,
    WM_LEVEL_COMMIT = WM_USER + 0x69,
    WM_FILTER_SETUP_CHANGED = WM_USER + 0x6B,
    WM_PRESET_ACTION = WM_USER + 0x6C,
    WM_SETUP_ACTION = WM_USER + 0x6D,
    WM_DELAY_CALC_RESULT = WM_USER + 0x6E,
    WM_EQUSER2_RECEIVED = WM_USER + 0x6F,
    WM_HIGH_MIX_LEVEL = WM_USER + 0x70,
    WM_DELAY_CHANGED = WM_USER + 0x71,
    WM_CHANNEL_NAME_CHANGED = WM_USER + 0x72,
    WM_EQUSER_RECEIVED = WM_USER + 0x73,
    WM_DEVICE_DISCONNECTED = WM_USER + 0x74,
    WM_DEVICE_INFO_RECEIVED = WM_USER + 0x76,
    WM_GROUPS_CHANGED = WM_USER + 0x77,
    WM_EQUSER3_RECEIVED = WM_USER + 0x78,
    // To the Setup dialog only, from its power-save seconds box.
    WM_SECONDS_STEP = WM_USER + 0x79,
    WM_SECONDS_COMMIT = WM_USER + 0x7A,
    // Link notices that need the window thread: a payload the link refused
    // (wParam = LinkMessage), the processor's store confirmation, the removal
    // of the open USB device and a USB device of our vendor with a product id
    // we do not know (wParam = product id).
    WM_LINK_NOTICE = WM_USER + 0x79,
    WM_PRESET_SAVED = WM_USER + 0x7A,
    WM_HID_REMOVED = WM_USER + 0x7B,
    WM_HID_UNEXPECTED_PID = WM_USER + 0x7C,
    // The read-back's count reached 1000: the open progress dialog checks it now.
    WM_PROGRESS_DONE = WM_USER + 0x7D,
};

}  // namespace kestra
