// The firmware image file as the import sees it: the name it must carry for
// the connected processor, and the check of a chosen name.
#pragma once

#include <array>
#include <string_view>

namespace kestra {

// One image name and the processor it fits; variant -1 fits every variant.
struct FirmwareImage {
    int deviceType;
    int variant;
    std::u16string_view name;
};

inline constexpr std::array<FirmwareImage, 6> FIRMWARE_IMAGES = {{
    {0, -1, u"system_Kelvo.img"},
    {1, 0, u"system_Cobri.img"},
    {1, 1, u"system_Dalvo.img"},
    {2, -1, u"system_Ferno.img"},
    {3, -1, u"system_Gavit.img"},
    {4, -1, u"system_Jorra.img"},
}};

// The image name of a processor; empty for a type without one.
std::u16string_view FirmwareImageName(int deviceType, int variant);

// A file name (with extension, without folder) passes when it is, exactly and
// case by case, the connected processor's image name, or, with anyName, any
// of the six: a processor that comes up in its update mode has not told us
// what it is.
bool FirmwareNameAccepted(std::u16string_view fileName, int deviceType, int variant, bool anyName);

}  // namespace kestra
