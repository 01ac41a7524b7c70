// Serves the emulated processor on 127.0.0.1 over TCP, one connection at a
// time, with the replies paced the way a real processor trickles them out.
// POSIX sockets only: the emulator runs on the development machines.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/emulator/session.h"

namespace kestra::emu {

struct ServerOptions {
    uint16_t port = 6000;        // 0 picks a free port (tests)
    int paceMs = 6;              // between two replies; 0 sends them as fast as they come
    bool once = false;           // stop after the first connection ends
    std::vector<FaultRule> faults;
};

class TcpServer {
public:
    TcpServer(Processor& processor, ServerOptions options, LogSink log);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Binds 127.0.0.1 only; never any other address.
    bool Listen(std::string& error);
    uint16_t Port() const { return m_port; }

    // Serves until stop is set (checked every 20 ms) or, with once, until the
    // first connection ends.
    void Run(const std::atomic<bool>& stop);

private:
    void Serve(int client, const std::atomic<bool>& stop);


    Processor& m_processor;
    ServerOptions m_options;
    LogSink m_log;
    // One session for the server's life: each connection starts it over, and
    // a fault fires once, not once per connection.
    Session m_session;
    int m_listen = -1;
    uint16_t m_port = 0;
};

}  // namespace kestra::emu
