// One emulated processor on either link, as the window tests of the presets
// and of the firmware update meet it: on TCP the loopback emulator, on USB a
// fake HID device whose reports an emulator session answers. Every line of
// the emulator's log (each frame received or sent) is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "tools/emulator/processor.h"
#include "tools/emulator/session.h"

namespace kestra::test {

class ProcessorOnLink {
public:
    // The fault rules apply to the processor on the link chosen.
    explicit ProcessorOnLink(LinkKind link, std::vector<emu::FaultRule> faults = {});
    ~ProcessorOnLink() { Stop(); }
    ProcessorOnLink(const ProcessorOnLink&) = delete;
    ProcessorOnLink& operator=(const ProcessorOnLink&) = delete;

    LinkKind Link() const { return m_link; }
    // The TCP port for the program: the emulator's, or for the USB link one
    // where nothing listens.
    uint16_t TcpPort() const { return m_tcpPort; }
    // Runs f on the processor of the link, under the lock its server takes.
    void WithProcessor(const std::function<void(emu::Processor&)>& f);
    // Runs f on the USB link's session, under the lock its responder takes.
    void WithUsbSession(const std::function<void(emu::Session&)>& f);
    // Plugs a USB device at path with this product id, answered by the session.
    void PlugUsb(const std::string& path, uint16_t productId);
    // Log lines for which match holds: how many, and the index of the first
    // (-1: none).
    int CountLog(const std::function<bool(const std::string&)>& match);
    int FindLog(const std::function<bool(const std::string&)>& match);
    // Stops the TCP server; the window goes before the processor does.
    void Stop() { m_tcp.Stop(); }
    LoopbackEmulator& Tcp() { return m_tcp; }
    FakeHidTransport& Hid() { return m_hid; }

private:
    LinkKind m_link;
    uint16_t m_tcpPort = 0;
    // Written by the TCP server thread and the USB responder: declared first,
    // so it outlives both.
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
    LoopbackEmulator m_tcp;
    std::mutex m_usbMutex;
    emu::Processor m_usbProcessor;
    emu::Session m_usbSession;
    FakeHidTransport m_hid;
};

}  // namespace kestra::test
