// The emulated processor's command input: whatever the program (or anything
// else on the port) sends, the emulator answers with well-formed frames only
// and never fails.
//
// Input: one set-up byte (bit 0: USB reports instead of the TCP stream, bits
// 1-3: the device kind, bit 4: start in update mode), then the bytes of the
// link (for USB, cut into 65-byte reports).
#include <cstdint>
#include <cstdlib>

#include "link/frame.h"
#include "tools/emulator/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    using namespace kestra::emu;
    const uint8_t setup = data[0];
    const bool hid = setup & 1;
    Processor processor;
    processor.SetDevice(kDeviceKinds[(setup >> 1) % kDeviceKinds.size()], (setup & 0x20) ? 190101 : 220905);
    if (setup & 0x10) processor.SetBootMode(true);
    Session session(processor, hid ? LinkKind::Hid : LinkKind::Tcp);

    kestra::SerialParser program;  // the program's view of the reply stream
    // Every reply goes out whole and parses as one frame on the program's side.
    auto drain = [&] {
        const size_t replies = session.Pump(100000);
        size_t frames = 0;
        if (hid) {
            while (auto report = session.TakeReport()) frames += !kestra::HidReportPayload(*report).empty();
        } else {
            for (uint8_t b : session.TakeBytes()) frames += program.Feed(b);
        }
        if (frames != replies) std::abort();
    };

    const uint8_t* rest = data + 1;
    size_t left = size - 1;
    if (hid) {
        while (left > 0) {
            const size_t n = left < kestra::HID_REPORT_SIZE ? left : kestra::HID_REPORT_SIZE;
            session.FeedReport({rest, n});
            rest += n;
            left -= n;
            drain();
        }
    } else {
        // In a few pieces, as a socket delivers them.
        while (left > 0) {
            const size_t n = left < 97 ? left : 97;
            session.FeedBytes({rest, n});
            rest += n;
            left -= n;
            drain();
        }
    }
    return 0;
}
