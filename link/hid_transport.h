// The USB HID transport behind the link: enumerate the present HID interfaces,
// open one, move 65-byte reports. The Windows build fills it with SetupAPI and
// hid.dll (link/win); tests fill it with a fake device. The link logic above it
// knows reports and product ids, never handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/frame.h"

namespace kestra {

constexpr uint16_t HID_VENDOR_ID = KESTRA_HID_VID;
constexpr uint16_t HID_PRODUCT_ID = KESTRA_HID_PID;
constexpr uint16_t HID_PRODUCT_ID_BOOT = KESTRA_HID_PID_BOOT;

// One present HID interface whose attributes could be read.
struct HidInterfaceInfo {
    std::string path;  // device-interface path, compared with removal notices
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// Failed: the request ended in an error that is neither a removal nor a
// cancel; the caller rests before it tries again, so a device that keeps
// failing costs no busy loop.
enum class HidIo { Ok, Timeout, Cancelled, Gone, Failed };

// An opened device. Read is used by the read thread only, Write by the write
// pump only; Cancel may come from any thread and makes both return Cancelled
// from then on. The handles are released by the destructor, which runs on
// whichever of those threads lets go of the device last, after its I/O ended.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // Waits up to timeoutMs for one input report.
    virtual HidIo Read(HidReport& report, int timeoutMs) = 0;
    // Writes one output report and waits for its completion (up to timeoutMs),
    // so a write is never started while the previous one is pending.
    virtual HidIo Write(const HidReport& report, int timeoutMs) = 0;
    virtual void Cancel() = 0;
};

class HidTransport {
public:
    virtual ~HidTransport() = default;
    // The present HID interfaces with their ids; interfaces whose attributes
    // cannot be read are left out.
    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Opens the interface for overlapped reading and writing; null when either
    // open fails (a half-open device would leave one direction silently dead).
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
};

}  // namespace kestra
