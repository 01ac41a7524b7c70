// The program's protocol core and the emulated processor, joined in-process:
// whatever the link queues goes to the processor as the bytes of its link
// (TCP stream or 65-byte HID reports), and the processor's replies come back
// through the link's own receive path and dispatcher. One thread, no timers:
// the test says when time passes, and Carry() says how many replies the
// processor may send before the program's dispatcher gets to run.
#pragma once

#include <doctest/doctest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/timers.h"
#include "tools/emulator/session.h"

namespace kestra::e2e {

struct Rig : LinkEvents, TimerUi {
    Model model;
    DeviceLink link{model, this};
    emu::Processor processor;
    emu::Session session;
    LinkKind kind;
    bool tcpUp = true;
    LinkTimers timers{link, *this, [this] { return kind == LinkKind::Tcp && tcpUp ? 1 : 0; }};

    // What the window side saw.
    std::vector<ParamBlock> blocks;
    int deviceInfos = 0, presetsSaved = 0, bootModes = 0, importFailed = 0;
    std::vector<int> channelNames;
    std::vector<LinkMessage> messages;
    std::set<int> running;  // timers armed
    // Every frame the program put on the wire, as the processor received it.
    std::vector<std::vector<uint8_t>> wire;
    std::vector<std::string> log;

    explicit Rig(LinkKind link_, std::string_view version = {})
        : processor(version), session(processor, link_), kind(link_) {
        if (kind == LinkKind::Hid) link.hidConnected = 1;
        session.SetLog([this](std::string_view line) { log.emplace_back(line); });
    }

    // ---- the window side, as far as the link needs it --------------------
    void OnDeviceInfo() override { ++deviceInfos; }
    void OnBlockComplete(ParamBlock block) override {
        blocks.push_back(block);
        if (block == ParamBlock::EqUser) timers.readBack().OnEqUserReceived();
        if (block == ParamBlock::EqUser2) timers.readBack().OnEqUser2Received();
        if (block == ParamBlock::EqUser3) timers.readBack().OnEqUser3Received();
    }
    void OnChannelNameChanged(int channel) override { channelNames.push_back(channel); }
    void OnBootMode() override { ++bootModes; }
    void OnPresetSaved() override { ++presetsSaved; }
    void OnMessage(LinkMessage msg) override { messages.push_back(msg); }
    void StartTimer(int id, int) override { running.insert(id); }
    void StopTimer(int id) override { running.erase(id); }
    void RunProgressDialog() override {}
    void ShowImportFailed() override { ++importFailed; }

    int Count(ParamBlock block) const { return static_cast<int>(std::count(blocks.begin(), blocks.end(), block)); }

    // ---- the wire ---------------------------------------------------------
    // Moves the program's queued commands to the processor. True when any moved.
    bool Send() {
        bool moved = false;
        if (kind == LinkKind::Tcp) {
            TcpFirmwareFrame frame;
            uint32_t generation = 0;
            if (link.PeekTcpFirmwareFrame(frame, generation)) {
                Deliver(frame);
                link.TcpFirmwareFrameSent(generation);
                moved = true;
            }
            SerialTxRing::Slot slot;
            while (link.serialTx.TryPop(slot)) {
                Deliver(slot.View());
                moved = true;
            }
        } else {
            HidRing::Slot slot;
            while (link.hidTx.TryPop(slot)) {
                wire.emplace_back(slot.View().begin(), slot.View().end());
                session.FeedReport(slot.View());
                moved = true;
            }
        }
        return moved;
    }

    // Lets the processor send up to `replies` replies, hands them to the link's
    // receive path, then lets the dispatcher work through its ring. Returns
    // false when the receive ring refused something.
    bool Receive(std::size_t replies) {
        session.Pump(replies);
        bool kept = true;
        if (kind == LinkKind::Tcp) {
            const auto bytes = session.TakeBytes();
            if (!bytes.empty()) kept = link.ReceiveTcpBytes(bytes);
            while (link.DispatchNextSerial()) {}
        } else {
            while (auto report = session.TakeReport()) kept = link.ReceiveHidReport(*report) && kept;
            while (link.DispatchNextHid()) {}
        }
        return kept;
    }

    // Runs the exchange until both sides are quiet, `burst` replies at a time
    // (1 paces like a real processor; more floods the receive ring).
    bool Carry(std::size_t burst = 1) {
        bool kept = true;
        for (int guard = 0; guard < 100000; ++guard) {
            const bool sent = Send();
            if (!sent && (!processor.HasReply() || session.Closed())) return kept;
            kept = Receive(burst) && kept;
        }
        FAIL("the exchange never settled");
        return kept;
    }

    // Timer 2 for one poll: the information query goes out, is answered, and
    // the next tick starts the read-back, which is then carried through.
    void Connect() {
        timers.OnTimer(TIMER_LINK_POLL);
        Carry();
        timers.OnTimer(TIMER_LINK_POLL);
        Carry();
    }

    // The connection breaks: the program's poll sees the link down, then a
    // new connection comes up with the processor as it was.
    // The rig plays the transport: it tells the link that a connection
    // starts, as the TCP keeper and the USB discovery do; what the link then
    // keeps or drops is the link's own doing.
    void Reconnect() {
        tcpUp = false;
        if (kind == LinkKind::Hid) link.hidConnected = 0;
        timers.OnTimer(TIMER_LINK_POLL);
        session.Reconnect();
        link.StartConnection(kind);
        tcpUp = true;
        if (kind == LinkKind::Hid) link.hidConnected = 1;
    }

    void WatchdogTicks(int n) {
        for (int i = 0; i < n; ++i) {
            if (running.count(TIMER_READBACK_WATCHDOG)) timers.OnTimer(TIMER_READBACK_WATCHDOG);
            Carry();
        }
    }

    // The payloads of the frames the program sent, code first.
    std::vector<std::vector<uint8_t>> SentPayloads(uint8_t code) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& frame : wire) {
            if (frame.size() < 3) continue;
            const std::size_t n = frame[1] == TCP_FW_LENGTH_MARK && kind == LinkKind::Tcp ? TCP_FW_PAYLOAD : frame[1];
            if (frame.size() < 2 + n || frame[2] != code) continue;
            out.emplace_back(frame.begin() + 2, frame.begin() + 2 + n);
        }
        return out;
    }

private:
    void Deliver(std::span<const uint8_t> frame) {
        wire.emplace_back(frame.begin(), frame.end());
        session.FeedBytes(frame);
    }
};

inline const char* LinkName(LinkKind kind) { return kind == LinkKind::Tcp ? "tcp" : "hid"; }

// The preset-memory file as the Preset Manager writes it: UTF-16LE units and
// one NUL unit.
inline void WriteUtf16File(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (char c : text) file.put(c).put('\0');
    file.put('\0').put('\0');
}

}  // namespace kestra::e2e
