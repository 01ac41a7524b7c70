// The TCP byte-stream parser on both sides: the program's (frames from the
// processor) and the emulator's (frames from the program, firmware frame
// included). Whatever the bytes, a completed frame has a length the side
// allows and a payload whose sum is the byte that closed it.
#include <cstdint>
#include <cstdlib>

#include "link/device_link.h"
#include "link/frame.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Run(kestra::SerialParser& parser, const uint8_t* data, size_t size, size_t maxPayload, bool firmware) {
    for (size_t i = 0; i < size; ++i) {
        if (!parser.Feed(data[i])) continue;
        const auto payload = parser.Payload();
        const bool normal = !payload.empty() && payload.size() <= maxPayload;
        Check(normal || (firmware && payload.size() == kestra::TCP_FW_PAYLOAD));
        Check(kestra::Checksum8(payload) == data[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestra::SerialParser program;  // 0xA5, up to 62
    Run(program, data, size, kestra::SERIAL_DEVICE_MAX_PAYLOAD, false);
    kestra::SerialParser processor(kestra::SERIAL_START_HOST, kestra::SERIAL_MAX_PAYLOAD, true);
    Run(processor, data, size, kestra::SERIAL_MAX_PAYLOAD, true);

    // The link's receive path: complete frames enter the ring, which a full
    // ring refuses rather than overwriting.
    kestra::Model model;
    kestra::DeviceLink link(model);
    link.ReceiveTcpBytes({data, size});
    Check(link.serialRx.Pending() < kestra::RING_SLOTS);
    kestra::SerialRxRing::Slot slot;
    while (link.serialRx.TryPop(slot)) Check(slot.length >= 1 && slot.length <= kestra::SERIAL_DEVICE_MAX_PAYLOAD);
    return 0;
}
