// CTcpClient: the TCP connection to the processor and its state. The keeper
// thread connects; the receive and send threads borrow the socket for one
// call at a time. A thread that sees the connection fail closes it once for
// that connection (a stale failure of an earlier connection closes nothing).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "link/socket.h"

namespace kestra {

enum TcpState : int { TCP_STATE_CLOSED = 0, TCP_STATE_CONNECTED = 1, TCP_STATE_NETWORK_DOWN = 2 };

class CTcpClient {
public:
    explicit CTcpClient(net::Endpoint ep = {}) : m_endpoint(std::move(ep)) {}

    int GetState() const { return m_state.load(std::memory_order_acquire); }
    void SetState(int state) { m_state.store(state, std::memory_order_release); }

    // Tests pick the emulator's port; the address stays loopback.
    void SetEndpoint(net::Endpoint ep);
    net::Endpoint GetEndpoint() const;

    // 1 when connected afterwards (or already linked), 0 when the attempt
    // failed. A new connection gets a new generation number. beforePublish
    // runs after the socket is up and before the state turns connected, so
    // the link can start the new connection clean.
    int Connect(int timeoutMs, const std::function<void()>& beforePublish = {});
    // The last attempt was refused without trying: the address is outside
    // loopback and this build connects to loopback only.
    bool AddressRefused() const { return m_refused.load(); }

    // The system's network-alive answer comes from the window side; the core
    // assumes a network (loopback always is one).
    void SetNetworkProbe(std::function<bool()> probe);
    int CheckNetwork();

    // Closes the current connection: state closed, socket shut down so that a
    // thread blocked on it returns. The handle is released by whichever thread
    // lets go of the socket last.
    void Close();
    // Closes only if the connection of that generation is still the current one.
    void CloseIf(uint64_t generation);

    struct Borrowed {
        std::shared_ptr<net::TcpSocket> socket;
        uint64_t generation = 0;
    };
    // The current socket for one call, or a null socket while closed.
    Borrowed Borrow() const;

private:
    mutable std::mutex m_mutex;
    net::Endpoint m_endpoint;
    std::shared_ptr<net::TcpSocket> m_socket;
    uint64_t m_generation = 0;
    std::atomic<int> m_state{TCP_STATE_CLOSED};
    std::atomic<bool> m_refused{false};
    std::function<bool()> m_networkProbe;
};

}  // namespace kestra
