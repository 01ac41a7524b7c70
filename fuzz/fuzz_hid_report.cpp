// The check of a received 65-byte report: only a length of 1 to 62 with the
// right sum yields a payload, and it lies inside the report.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestra::HidReport report{};
    std::memcpy(report.data(), data, size < report.size() ? size : report.size());
    const auto payload = kestra::HidReportPayload(report);
    if (!payload.empty()) {
        const size_t n = report[1];
        if (n == 0 || n > kestra::HID_MAX_PAYLOAD || payload.size() != n) std::abort();
        if (payload.data() != report.data() + 2) std::abort();
        if (kestra::Checksum8(payload) != report[2 + n]) std::abort();
        // What was accepted encodes back to the same bytes (the report id
        // aside: the device's reports are not checked for it).
        kestra::HidReport again{};
        if (!kestra::EncodeHidReport(payload, again)) std::abort();
        if (std::memcmp(again.data() + 1, report.data() + 1, n + 2) != 0) std::abort();
    } else if (report[1] >= 1 && report[1] <= kestra::HID_MAX_PAYLOAD &&
               kestra::Checksum8({report.data() + 2, report[1]}) == report[2 + report[1]]) {
        std::abort();  // a good report was refused
    }
    return 0;
}
