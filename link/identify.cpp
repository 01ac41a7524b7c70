#include "link/identify.h"

#include <algorithm>

namespace kestra {

std::optional<DeviceInfo> ParseDeviceInfo(std::span<const uint8_t> p) {
    if (p.size() < DEVICE_INFO_MIN_LEN || p[0] != 0x01 || p[1] != 0x02) return std::nullopt;
    DeviceInfo info;
    info.saveMode = p[2] < 8 ? p[2] : 0;
    std::copy_n(p.begin() + 3, VERSION_TEXT_LEN, info.version.begin());
    info.inputSource = p[17];
    // Slots are 0 to 6 everywhere else (names, dialogs, the store command), so
    // a slot 7 would address a name that does not exist: it reads as 0 too.
    info.presetSlot = p[18] < PRESET_SLOTS ? p[18] : 0;
    info.deviceOptions = p[19];
    // A reply cut inside the power field would be read past its end; such a
    // reply keeps both settings at 0 as a short one does.
    if (p.size() >= DEVICE_INFO_FULL_LEN) {
        info.powerSettings = p[20] | (p[21] << 8) | (p[22] << 16);
        info.signalDetect = p[23];
    }
    return info;
}

int IdentifyDevice(std::span<const char, 16> v, Model& m) {
    m.deviceVariant = 0;
    m.maxDelay = 600;
    switch (v[2]) {
    case 'A': m.deviceType = DEVICE_10CH; break;
    case '8': m.deviceType = DEVICE_8CH; break;
    case 'G': m.deviceType = DEVICE_16CH; break;
    case '6': m.deviceType = DEVICE_6CH; break;
    case '7': m.deviceType = DEVICE_8CH; m.deviceVariant = 1; break;
    default: m.deviceType = DEVICE_12CH; break;
    }
    m.modelVariantB = v[3] == 'B' ? 1 : 0;

    // Read like atoi over the six date characters: blanks first, then digits.
    int date = 0;
    size_t i = 6;
    while (i < 12 && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
    for (; i < 12 && v[i] >= '0' && v[i] <= '9'; ++i) date = date * 10 + (v[i] - '0');
    m.firmwareDate = date;

    if (date >= 201007 && m.deviceType != DEVICE_6CH) m.maxDelay = 850;
    ++m.identifyCount;
    return date;
}

const char* ModelName(int deviceType, int deviceVariant, int modelVariantB) {
    struct Row { const char* variantB; const char* other; };
    static constexpr Row rows[] = {
        {"Rasko", "Sivane"}, {"Orvid", "Pellam"}, {"Wexal", "Wexal"}, {"Tolvar", "Tolvar"}, {"Ubrin", "Vantri"},
    };
    if (deviceType == DEVICE_8CH && deviceVariant == 1) return "Quenta";
    if (deviceType < 0 || deviceType > 4) return "";
    return modelVariantB ? rows[deviceType].variantB : rows[deviceType].other;
}

}  // namespace kestra
