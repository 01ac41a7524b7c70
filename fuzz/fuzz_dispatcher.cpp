// The reply dispatcher with every reply the processor could send, in any
// order and of any length, on either link; the window side's decoders run on
// each completed block as the program runs them.
//
// Input: one set-up byte (bit 0: a firmware image is loaded, bit 1: the USB
// device is open, bit 2: the update mode is on), then records of
// [link byte, length byte, payload]. The three blocks are asked for at the
// start, and again before each record whose link byte has bit 3 set (a block
// takes chunks only while it is asked for); bit 4 starts a new connection of
// that record's link first.
#include <cstdint>
#include <memory>
#include <vector>

#include "link/device_link.h"
#include "model/blocks.h"

namespace {

struct WindowSide : kestra::LinkEvents {
    kestra::DeviceLink* link = nullptr;
    void OnBlockComplete(kestra::ParamBlock block) override {
        std::lock_guard lock(link->ModelMutex());
        kestra::Model& m = link->model();
        if (block == kestra::ParamBlock::EqUser) kestra::DecodeEqUser(m);
        if (block == kestra::ParamBlock::EqUser2) kestra::DecodeEqUser2(m);
        if (block == kestra::ParamBlock::EqUser3) kestra::DecodeEqUser3(m);
    }
};

void Drain(kestra::DeviceLink& link) {
    kestra::HidRing::Slot hid;
    while (link.hidTx.TryPop(hid)) {}
    kestra::SerialTxRing::Slot serial;
    while (link.serialTx.TryPop(serial)) {}
    kestra::TcpFirmwareFrame frame;
    uint32_t generation = 0;
    if (link.PeekTcpFirmwareFrame(frame, generation)) link.TcpFirmwareFrameSent(generation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto model = std::make_unique<kestra::Model>();
    WindowSide window;
    kestra::DeviceLink link(*model, &window);
    window.link = &link;
    const uint8_t setup = data[0];
    if (setup & 1) {
        std::vector<uint8_t> image(700, 0x5A);
        image.push_back(kestra::Checksum8(image));
        link.LoadFirmwareImage(std::move(image), "system_Jorra.img");
    }
    link.hidConnected = (setup & 2) ? 1 : 0;
    link.fwUpdateMode = (setup & 4) ? 1 : 0;
    auto requestBlocks = [&] {
        link.RequestEqUser(0);
        link.RequestEqUser2();
        link.RequestEqUser3();
    };
    requestBlocks();

    size_t i = 1;
    while (i + 2 <= size) {
        const uint8_t route = data[i];
        const size_t length = data[i + 1];
        i += 2;
        const size_t n = length < size - i ? length : size - i;
        const std::span<const uint8_t> payload(data + i, n);
        i += n;
        if (route & 16) link.StartConnection((route & 1) ? kestra::LinkKind::Hid : kestra::LinkKind::Tcp);
        if (route & 8) requestBlocks();
        if (route & 1) {
            // Through the USB receive path: the payload framed as a report,
            // or as raw report bytes when it is too long for one.
            kestra::HidReport report{};
            if (!kestra::EncodeHidReport(payload, report)) {
                for (size_t k = 0; k < n && k < report.size(); ++k) report[k] = payload[k];
            }
            link.ReceiveHidReport(report);
            while (link.DispatchNextHid()) {}
        } else if (route & 2) {
            link.ReceiveTcpBytes(payload);
            while (link.DispatchNextSerial()) {}
        } else {
            link.DispatchPayload(payload, (route & 4) ? kestra::LinkKind::Tcp : kestra::LinkKind::Hid);
        }
        Drain(link);
    }
    (void)link.TakeAllPresetsText();
    return 0;
}
