// Helpers for the device-link tests: drain the send rings, play replies in as
// raw device frames, record the events.
#pragma once

#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/frame.h"

namespace kestra::test {

using Bytes = std::vector<uint8_t>;

struct RecordingEvents : LinkEvents {
    int deviceInfo = 0;
    std::vector<ParamBlock> blocks;
    std::vector<int> channelNames;
    int bootMode = 0;
    int presetSaved = 0;
    std::vector<LinkMessage> messages;
    void OnDeviceInfo() override { ++deviceInfo; }
    void OnBlockComplete(ParamBlock b) override { blocks.push_back(b); }
    void OnChannelNameChanged(int c) override { channelNames.push_back(c); }
    void OnBootMode() override { ++bootMode; }
    void OnPresetSaved() override { ++presetSaved; }
    void OnMessage(LinkMessage m) override { messages.push_back(m); }
};

// A link over a fresh model of a 6-output processor with firmware 220905.
struct LinkFixture {
    Model model;
    RecordingEvents events;
    DeviceLink link{model, &events};
    LinkFixture() {
        model.deviceType = DEVICE_6CH;
        model.firmwareDate = 220905;
    }
};

// Every frame waiting in the serial send ring, as sent on the wire.
inline std::vector<Bytes> DrainSerial(DeviceLink& link) {
    std::vector<Bytes> out;
    SerialTxRing::Slot s;
    while (link.serialTx.TryPop(s)) out.emplace_back(s.View().begin(), s.View().end());
    return out;
}

inline std::vector<Bytes> DrainHid(DeviceLink& link) {
    std::vector<Bytes> out;
    HidRing::Slot s;
    while (link.hidTx.TryPop(s)) out.emplace_back(s.View().begin(), s.View().end());
    return out;
}

// Payloads of the frames waiting in the serial send ring.
inline std::vector<Bytes> SentPayloads(DeviceLink& link) {
    std::vector<Bytes> out;
    for (const Bytes& f : DrainSerial(link)) out.emplace_back(f.begin() + 2, f.end() - 1);
    return out;
}

// A reply as the processor puts it on the TCP stream.
inline Bytes DeviceFrame(const Bytes& payload) {
    Bytes out(payload.size() + 3);
    out.resize(EncodeSerialFrame(SERIAL_START_DEVICE, payload, out, SERIAL_DEVICE_MAX_PAYLOAD));
    return out;
}

// Feeds the reply through the TCP parser and the dispatcher.
inline void ReplyTcp(DeviceLink& link, const Bytes& payload) {
    link.ReceiveTcpBytes(DeviceFrame(payload));
    while (link.DispatchNextSerial()) {}
}

inline void ReplyHid(DeviceLink& link, const Bytes& payload) {
    HidReport r{};
    if (!payload.empty() && EncodeHidReport(payload, r)) link.ReceiveHidReport(r);
    while (link.DispatchNextHid()) {}
}

// Reply 1 with the version text "KS" model variantB "_1" date "_0".
inline Bytes DeviceInfoReply(char model, const char* date, char variantB = '_', uint8_t source = 1,
                             uint8_t slot = 0, bool full = true) {
    const std::string version = std::string("KS") + model + variantB + "_1" + date + "_0";
    Bytes p{0x01, 0x02, 0x00};
    p.insert(p.end(), version.begin(), version.end());
    p.insert(p.end(), {source, slot, 0x00});
    if (full) p.insert(p.end(), {0x03, 0x3D, 0x00, 0x05});
    return p;
}

}  // namespace kestra::test
