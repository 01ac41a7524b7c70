// The keys the entry boxes act on, as their virtual-key codes, so that the
// portable rules can name them without a Windows header.
#pragma once

namespace kestra {

constexpr int VKEY_RETURN = 0x0D;
constexpr int VKEY_PRIOR = 0x21;  // Page Up
constexpr int VKEY_NEXT = 0x22;   // Page Down
constexpr int VKEY_LEFT = 0x25;
constexpr int VKEY_UP = 0x26;
constexpr int VKEY_RIGHT = 0x27;
constexpr int VKEY_DOWN = 0x28;

// One wheel notch; a message with any other delta steps nothing.
constexpr int WHEEL_NOTCH = 120;

}  // namespace kestra
