// The processor's device information (reply 1) and what the program derives
// from its 14-character version text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "model/model.h"

namespace kestra {

constexpr size_t VERSION_TEXT_LEN = 14;
constexpr int PRESET_SLOTS = 7;  // preset slots 0 to 6

struct DeviceInfo {
    int saveMode = 0;                   // 0..7
    std::array<char, 16> version{};     // 14 ANSI characters, the last two bytes 0
    int inputSource = 0;
    int presetSlot = 0;                 // 0..6
    uint8_t deviceOptions = 0;
    int powerSettings = 0;              // 24 bits, little-endian on the wire
    uint8_t signalDetect = 0;
};

// Minimum and usual lengths of reply 1: code, sub-code 2, save mode, version
// text, input source, preset slot, options; then power (3) and signal detect.
constexpr size_t DEVICE_INFO_MIN_LEN = 20;
constexpr size_t DEVICE_INFO_FULL_LEN = 24;

// Null unless the payload is reply 1 with sub-code 2 and at least 20 bytes.
// Save mode of 8 or more and preset slot of 7 or more read as 0; the power and detect
// fields are 0 unless all 24 bytes are there.
std::optional<DeviceInfo> ParseDeviceInfo(std::span<const uint8_t> payload);

// Sets deviceType, deviceVariant, modelVariantB, firmwareDate and maxDelay of
// the model from the version text; returns the firmware date.
int IdentifyDevice(std::span<const char, 16> version, Model& m);

// The model-name label of the main window (UTF-8).
const char* ModelName(int deviceType, int deviceVariant, int modelVariantB);

}  // namespace kestra
