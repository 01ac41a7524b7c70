/*
 * Looks up an emulated processor kind by its command-line name and builds the 14-character version
 * text it reports, for example "KS6__1220905_0" for "6ch" with date 220905.
 */
#include "tools/emulator/device_kind.h"

#include <cstdio>

namespace kestra::emu {

const DeviceKind* FindDeviceKind(std::string_view name) {
    // Linear search that returns the first kind whose name matches exactly, or nullptr when none
    // does.
    for (const DeviceKind& kind : kDeviceKinds) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

std::string MakeVersionText(const DeviceKind& kind, int firmwareDate, bool variantB) {
    char text[32];
    std::snprintf(text, sizeof text, "KS%c%c_1%06d_0", kind.modelChar, variantB ? 'B' : '_',
                  (firmwareDate % 1000000 + 1000000) % 1000000);
    return std::string(text, kVersionTextLength);
}

}  // namespace kestra::emu
