/*
 * Guards the endpoint, the socket and the generation number with one mutex, while the connection
 * state sits in an atomic that can be read without the lock. Connect builds the socket outside the
 * lock and then publishes it with a new generation. Borrow hands out the socket together with its
 * generation, and CloseIf compares that number, so a failure reported on an older connection
 * closes nothing. Both close paths move the socket out under the lock and shut it down afterwards,
 * which wakes any borrower blocked on it.
 */
#include "link/tcp_client.h"

namespace kestra {

void CTcpClient::SetEndpoint(net::Endpoint ep) {
    std::lock_guard lock(m_mutex);
    m_endpoint = std::move(ep);
}

net::Endpoint CTcpClient::GetEndpoint() const {
    std::lock_guard lock(m_mutex);
    return m_endpoint;
}

int CTcpClient::Connect(int timeoutMs, const std::function<void()>& beforePublish) {
    // Any state other than closed, network down included, counts as linked and returns 1 without a
    // new attempt.
    if (GetState() != TCP_STATE_CLOSED) return 1;
    auto socket = std::make_shared<net::TcpSocket>();
    const net::IoResult r = net::TcpSocket::Connect(GetEndpoint(), timeoutMs, *socket);
    m_refused = r == net::IoResult::Refused;
    if (r != net::IoResult::Ok) return 0;
    {
        std::lock_guard lock(m_mutex);
        m_socket = std::move(socket);
        ++m_generation;
    }
    if (beforePublish) beforePublish();
    SetState(TCP_STATE_CONNECTED);
    return 1;
}

void CTcpClient::SetNetworkProbe(std::function<bool()> probe) {
    std::lock_guard lock(m_mutex);
    m_networkProbe = std::move(probe);
}

int CTcpClient::CheckNetwork() {
    std::function<bool()> probe;
    {
        std::lock_guard lock(m_mutex);
        probe = m_networkProbe;
    }
    // With no probe, or a probe that reports the network up, the state is left alone.
    if (!probe || probe()) return 0;
    // Only a live connection may be marked down; a concurrent close wins.
    int expected = TCP_STATE_CONNECTED;
    m_state.compare_exchange_strong(expected, TCP_STATE_NETWORK_DOWN);
    return -1;
}

void CTcpClient::Close() {
    std::shared_ptr<net::TcpSocket> socket;
    {
        std::lock_guard lock(m_mutex);
        socket = std::move(m_socket);
        SetState(TCP_STATE_CLOSED);
    }
    if (socket) socket->Shutdown();
}

void CTcpClient::CloseIf(uint64_t generation) {
    std::shared_ptr<net::TcpSocket> socket;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation || !m_socket) return;
        socket = std::move(m_socket);
        SetState(TCP_STATE_CLOSED);
    }
    socket->Shutdown();
}

CTcpClient::Borrowed CTcpClient::Borrow() const {
    std::lock_guard lock(m_mutex);
    return {m_socket, m_generation};
}

}  // namespace kestra
