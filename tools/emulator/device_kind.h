// The six kinds of processor the emulator can stand in for, and the
// 14-character version text by which a processor names its kind and firmware.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kestra::emu {

struct DeviceKind {
    const char* name;   // as given to --device
    char modelChar;     // character 2 of the version text
    int deviceType;     // DeviceType the program derives from modelChar
    int deviceVariant;  // 1 only for the second 8-output kind
};

// One row per kind the program tells apart; the 12-output kind is "any other
// character", for which the emulator uses 'C'.
inline constexpr std::array<DeviceKind, 6> kDeviceKinds = {{
    {"6ch", '6', 0, 0},
    {"8ch", '8', 1, 0},
    {"8ch-v1", '7', 1, 1},
    {"12ch", 'C', 2, 0},
    {"10ch", 'A', 3, 0},
    {"16ch", 'G', 4, 0},
}};

constexpr std::size_t kVersionTextLength = 14;
constexpr int kDefaultFirmwareDate = 220905;

const DeviceKind* FindDeviceKind(std::string_view name);

// "KS" + model + ('B' or '_') + "_1" + yymmdd + "_0": the model at index 2,
// the alternate-name flag at 3, the date at 6..11, where the program reads them.
std::string MakeVersionText(const DeviceKind& kind, int firmwareDate, bool variantB = false);

}  // namespace kestra::emu
