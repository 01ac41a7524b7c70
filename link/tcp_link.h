// The TCP link: four worker threads around one CTcpClient.
//   keeper     connects while no USB device is open (1 s after a failure or a
//              loss), starts the rings and the parser clean before it
//              publishes a connection, checks the network every 300 ms while linked, and only
//              every 2 s while the USB device holds the field;
//   receive    reads what arrives and feeds the frame parser; complete frames
//              go to the serial receive ring and wake the dispatcher;
//   dispatcher hands each received frame to the protocol core at once;
//   send       writes at most one queued frame per 5 ms cycle, a pending
//              firmware frame first, each frame in one write, within
//              sendTimeoutMs.
// Every wait of the four has a bound (the socket's too), so Stop() ends and
// joins all four in bounded time; the program calls it before the DeviceLink
// goes away.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <span>

#include "link/device_link.h"
#include "link/sync_signal.h"
#include "link/tcp_client.h"

namespace kestra {

struct TcpLinkTiming {
    int usbHoldOffMs = 2000;
    int networkCheckMs = 300;
    int reconnectMs = 1000;
    int connectTimeoutMs = 1000;
    int sendCycleMs = 5;
    // A frame the processor has not taken by then (it stopped reading) ends
    // the connection; the keeper connects anew. It also bounds how long a
    // Stop can wait for the send thread.
    int sendTimeoutMs = 3000;
    int idlePollMs = 5;
};

class TcpLink {
public:
    explicit TcpLink(DeviceLink& link, net::Endpoint ep = {}, TcpLinkTiming timing = {});
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    // StartTcpThreads: keeper, receive, dispatcher, send.
    void Start();
    // Stop request, wake-up, join; closes the connection. Idempotent.
    void Stop();
    // The request alone, without waiting: a window whose thread a dispatcher
    // may be calling synchronously asks first, keeps answering its messages
    // until the threads are out, then calls Stop.
    void RequestStop();

    CTcpClient& Client() { return m_client; }
    int GetState() const { return m_client.GetState(); }
    // Called on the send thread with every frame right after it was written;
    // tests and the benchmark watch the wire with it. Set before Start().
    void SetSendTap(std::function<void(std::span<const uint8_t>)> tap) { m_sendTap = std::move(tap); }

    // Connections made so far (tests watch reconnects).
    uint64_t Connections() const { return m_connections.load(); }

private:
    void KeeperLoop();
    void ReceiveLoop();
    void DispatchLoop();
    void SendLoop();
    bool SendOne(CTcpClient::Borrowed& conn);

    DeviceLink& m_link;
    CTcpClient m_client;
    TcpLinkTiming m_timing;
    WorkerThreads<4> m_workers;
    StopSignal& m_keeperWait = m_workers.Signal(0);
    StopSignal& m_receiveWait = m_workers.Signal(1);
    StopSignal& m_dispatchWait = m_workers.Signal(2);
    StopSignal& m_sendWait = m_workers.Signal(3);
    std::function<void(std::span<const uint8_t>)> m_sendTap;
    std::atomic<uint64_t> m_connections{0};
    std::atomic<bool> m_refusalReported{false};
    // Held by the send thread while it is inside a send-ring slot, by the
    // dispatcher inside a receive-ring slot and by the receive thread while it
    // feeds the parser; the keeper takes all three to start a connection clean.
    std::mutex m_sendConsumer;
    std::mutex m_rxConsumer;
    std::mutex m_rxFeed;
};

}  // namespace kestra
