// The emulated processor served over Winsock on 127.0.0.1 from inside a
// Windows test program, so window tests need no second process. The
// processor is only touched by the server thread while it runs; tests read
// it through WithProcessor, which takes the same lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/emulator/processor.h"
#include "tools/emulator/session.h"

namespace kestra::test {

class LoopbackEmulator {
public:
    // paceMs: the time between two replies; 0 sends what waits at once.
    // port: 0 takes a free one; the program's own port serves Kestra.exe.
    explicit LoopbackEmulator(std::vector<emu::FaultRule> faults = {}, int paceMs = 1, uint16_t port = 0);
    ~LoopbackEmulator();

    uint16_t Port() const { return m_port; }
    // Runs f on the processor under the server's lock.
    void WithProcessor(const std::function<void(emu::Processor&)>& f);
    // Stops answering: commands are still read, no reply goes out.
    void SetSilent(bool silent) { m_silent = silent; }
    // A slower or faster processor from the next reply on.
    void SetPace(int paceMs) { m_paceMs = paceMs; }
    int Connections() const { return m_connections.load(); }
    // Faults for the replies from now on, in the open connection too.
    void SetFaults(std::vector<emu::FaultRule> faults);
    // The processor switched off and on: away, its connection is closed and
    // the port refuses connections until it is back on the same port.
    void SetAway(bool away) { m_away = away; }
    bool Away() const { return m_away.load(); }
    // The next connection that the processor itself closes (a fault, its
    // restart) takes it away with it.
    void AwayAfterNextClose() { m_awayAfterClose = true; }
    // The emulator's log (every frame with its bytes, every value a write
    // changes), called on the server thread under its lock: from the next
    // frame on, in a connection already up too; an empty sink stops it.
    void SetLog(emu::LogSink sink);
    void Stop();

private:
    void Run();
    void Serve(uintptr_t client);

    emu::Processor m_processor;
    std::mutex m_mutex;
    std::vector<emu::FaultRule> m_faults;
    emu::LogSink m_log;
    int m_logVersion = 0;
    int m_faultsVersion = 0;
    std::atomic<int> m_paceMs;
    uintptr_t m_listen;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_away{false};
    std::atomic<bool> m_awayAfterClose{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

}  // namespace kestra::test
