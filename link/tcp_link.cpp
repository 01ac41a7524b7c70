#include "link/tcp_link.h"


namespace kestra {

namespace {
// The next byte sent or received after a network-down report means the link
// works again; a closed link stays closed.
void MarkAlive(CTcpClient& client) {
    if (client.GetState() == TCP_STATE_NETWORK_DOWN) client.SetState(TCP_STATE_CONNECTED);
}
}  // namespace

TcpLink::TcpLink(DeviceLink& link, net::Endpoint ep, TcpLinkTiming timing)
    : m_link(link), m_client(std::move(ep)), m_timing(timing) {}

TcpLink::~TcpLink() { Stop(); }

void TcpLink::Start() {
    m_workers.Start({[this] { KeeperLoop(); }, [this] { ReceiveLoop(); }, [this] { DispatchLoop(); },
                     [this] { SendLoop(); }});
}

void TcpLink::RequestStop() {
    m_workers.RequestStop();
    m_client.Close();  // wakes a receive or send blocked on the socket
}

void TcpLink::Stop() {
    if (!m_workers.Started()) return;
    RequestStop();
    m_workers.Join();
    m_client.Close();  // the keeper may have connected once more meanwhile
}

void TcpLink::KeeperLoop() {
    for (;;) {
        if (m_link.hidConnected.load() != 0) {
            if (m_keeperWait.WaitFor(m_timing.usbHoldOffMs)) return;
        } else if (m_client.GetState() != TCP_STATE_CLOSED) {
            m_client.CheckNetwork();
            if (m_keeperWait.WaitFor(m_timing.networkCheckMs)) return;
        } else {
            if (m_keeperWait.WaitFor(m_timing.reconnectMs)) return;
            if (m_link.hidConnected.load() != 0) continue;
            // The rings and the parser restart before the connection is
            // published: nothing of the previous connection goes out on it.
            // It takes its number before it counts as up.
            const auto startClean = [this] {
                std::scoped_lock lock(m_sendConsumer, m_rxConsumer, m_rxFeed);
                m_link.StartConnection(LinkKind::Tcp);
                m_link.PublishConnection();
            };
            if (m_client.Connect(m_timing.connectTimeoutMs, startClean) && m_client.GetState() != TCP_STATE_CLOSED)
                m_connections.fetch_add(1);
            // Said once: the keeper goes on trying, and the address will not change.
            if (m_client.AddressRefused() && !m_refusalReported.exchange(true))
                m_link.Notify(LinkMessage::AddressRefused);
        }
    }
}

void TcpLink::ReceiveLoop() {
    std::array<uint8_t, 512> buf{};
    for (;;) {
        if (m_receiveWait.StopRequested()) return;
        auto conn = m_client.Borrow();
        if (!conn.socket || m_client.GetState() == TCP_STATE_CLOSED) {
            if (m_receiveWait.WaitFor(m_timing.idlePollMs)) return;
            continue;
        }
        size_t got = 0;
        switch (conn.socket->Receive(buf.data(), buf.size(), got, 50)) {
        case net::IoResult::Ok: {
            std::lock_guard feed(m_rxFeed);
            // Bytes of a connection that ended meanwhile would land in the
            // rings the new one started clean.
            if (m_client.Borrow().generation != conn.generation) break;
            for (size_t i = 0; i < got; ++i) {
                // A frame is never dropped for want of a slot: while the
                // dispatcher is behind (a message box of its own, say) the
                // bytes wait here and the socket's window holds the rest.
                while (m_link.serialRx.Pending() + 2 >= RING_SLOTS) {
                    m_dispatchWait.Kick();
                    if (m_receiveWait.WaitFor(1)) return;
                }
                m_link.ReceiveTcpBytes({&buf[i], 1});
            }
            MarkAlive(m_client);
            m_dispatchWait.Kick();
            break;
        }
        case net::IoResult::Timeout:
            break;
        case net::IoResult::Closed:  // the processor closed the connection in order
        case net::IoResult::Error:
        case net::IoResult::Refused:
            m_client.CloseIf(conn.generation);
            break;
        }
    }
}

void TcpLink::DispatchLoop() {
    for (;;) {
        for (;;) {
            bool dispatched;
            {
                std::lock_guard lock(m_rxConsumer);
                dispatched = m_link.DispatchNextSerial();
            }
            if (!dispatched) break;
            if (m_dispatchWait.StopRequested()) return;
        }
        if (m_dispatchWait.WaitFor(m_timing.idlePollMs)) return;
    }
}

bool TcpLink::SendOne(CTcpClient::Borrowed& conn) {
    TcpFirmwareFrame fw;
    uint32_t fwGeneration = 0;
    if (m_link.PeekTcpFirmwareFrame(fw, fwGeneration)) {
        auto r = conn.socket->Send(fw.data(), fw.size(), m_timing.sendTimeoutMs);
        m_link.TcpFirmwareFrameSent(fwGeneration);
        if (r == net::IoResult::Ok && m_sendTap) m_sendTap(fw);
        if (r != net::IoResult::Ok) m_client.CloseIf(conn.generation);
        return r == net::IoResult::Ok;
    }
    std::lock_guard lock(m_sendConsumer);
    const auto* slot = m_link.serialTx.Front();
    if (!slot) return false;
    auto r = conn.socket->Send(slot->bytes.data(), slot->length, m_timing.sendTimeoutMs);
    if (r == net::IoResult::Ok && m_sendTap) m_sendTap(slot->View());
    // A frame whose send failed is dropped with the connection; the frames
    // queued behind it are dropped too, when the next connection starts its
    // rings clean.
    m_link.serialTx.Pop();
    if (r != net::IoResult::Ok) m_client.CloseIf(conn.generation);
    return r == net::IoResult::Ok;
}

void TcpLink::SendLoop() {
    for (;;) {
        auto conn = m_client.Borrow();
        if (conn.socket && m_client.GetState() != TCP_STATE_CLOSED) {
            if (SendOne(conn)) MarkAlive(m_client);
        }
        // A full cycle after each send, even after a late wake-up: the
        // processor may count on frames never arriving closer together.
        if (m_sendWait.WaitFor(m_timing.sendCycleMs)) return;
    }
}

}  // namespace kestra
