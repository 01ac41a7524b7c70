// The emulator for the link's end-to-end tests: served in-process on a free
// loopback port natively (so a test can stop, restart and inspect it), or the
// native emulator that the test script started when the Windows build runs
// under wine64 (KESTRA_E2E_EMULATOR_PORT; a 16-output processor, firmware
// 220905, factory state).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/links_harness.h"
#include "tools/emulator/device_kind.h"
#include "tools/emulator/processor.h"
#ifndef _WIN32
#include "tools/emulator/posix/tcp_server.h"
#endif

namespace kestra::links_e2e {

#ifndef _WIN32
class InProcessEmulator {
public:
    // paceMs: between two replies, as a real processor trickles them out.
    explicit InProcessEmulator(const char* kind, int paceMs = 6) : m_paceMs(paceMs) {
        processor.SetDevice(*emu::FindDeviceKind(kind), emu::kDefaultFirmwareDate);
    }
    ~InProcessEmulator() { Stop(); }

    // Listens on port (0: a free one) and serves on a thread of its own.
    // faults: applied to the replies of this serving.
    bool Start(uint16_t port = 0, std::vector<emu::FaultRule> faults = {}) {
        Stop();
        m_stop = false;
        emu::ServerOptions options;
        options.port = port;
        options.paceMs = m_paceMs;
        options.faults = std::move(faults);
        m_server = std::make_unique<emu::TcpServer>(processor, options, nullptr);
        std::string error;
        if (!m_server->Listen(error)) return false;
        m_port = m_server->Port();
        m_thread = std::thread([this] { m_server->Run(m_stop); });
        return true;
    }
    // Ends the connection and the server; the processor keeps its state and
    // may be inspected until the next Start.
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        m_server.reset();
    }
    uint16_t Port() const { return m_port; }

    emu::Processor processor;

private:
    std::atomic<bool> m_stop{false};
    std::unique_ptr<emu::TcpServer> m_server;
    std::thread m_thread;
    uint16_t m_port = 0;
    int m_paceMs;
};
#endif

}  // namespace kestra::links_e2e
