/*
 * Looks up a processor's image name in FIRMWARE_IMAGES and checks a chosen file name against it.
 */
#include "presets/firmware_image.h"

#include <algorithm>

namespace kestra {

std::u16string_view FirmwareImageName(int deviceType, int variant)
{
    // The first matching entry wins; a variant of -1 matches any variant.
    for (const FirmwareImage& image : FIRMWARE_IMAGES)
        if (image.deviceType == deviceType && (image.variant < 0 || image.variant == variant))
            return image.name;
    return {};
}

bool FirmwareNameAccepted(std::u16string_view fileName, int deviceType, int variant, bool anyName)
{
    if (anyName)
        return std::any_of(FIRMWARE_IMAGES.begin(), FIRMWARE_IMAGES.end(),
                           [&](const FirmwareImage& image) { return image.name == fileName; });
    const std::u16string_view own = FirmwareImageName(deviceType, variant);
    // A type with no entry gives an empty name, which refuses every file.
    return !own.empty() && own == fileName;
}

}  // namespace kestra
