#include "loopback_emulator.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <stdexcept>

namespace kestra::test {

namespace {
using Clock = std::chrono::steady_clock;

// Loops because send may take fewer bytes than asked. Returns false on the first error or zero
// return, and the rest stays unsent.
bool SendAll(SOCKET s, const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = ::send(s, reinterpret_cast<const char*>(bytes.data() + sent), static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Waits at most ms milliseconds for data, or for a pending accept on a listener; 0 only polls.
// E.g. ms 2500 gives tv {2, 500000}. Winsock ignores select's first argument.
bool Readable(SOCKET s, int ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return ::select(0, &set, nullptr, nullptr, &tv) > 0;
}

// A listening socket on 127.0.0.1 at `port` (0: any). The port of a
// processor back on: its last connection, closed on its side, still waits
// out its time there.
SOCKET Listen(uint16_t port)
{
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return s;
    BOOL on = TRUE;
    if (port != 0)
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // A backlog of 1 fits the one connection Run serves at a time.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 1) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}
}  // namespace

LoopbackEmulator::LoopbackEmulator(std::vector<emu::FaultRule> faults, int paceMs, uint16_t port)
    : m_faults(std::move(faults)), m_paceMs(paceMs)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    // A fixed port may still hold the last run's closed connections.
    SOCKET s = Listen(port);
    if (s == INVALID_SOCKET)
        throw std::runtime_error("loopback emulator: cannot listen");
    sockaddr_in address{};
    int length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the system picked the port at bind. It is read back here so Port() reports it
    // and Run rebinds the same number after an away period.
    m_port = ntohs(address.sin_port);
    m_listen = s;
    // Started last, once m_listen and m_port hold their values, because Run reads both from its
    // first pass.
    m_thread = std::thread([this] { Run(); });
}

LoopbackEmulator::~LoopbackEmulator()
{
    // The thread is joined before the listener is closed, so Run no longer uses it. Run may
    // already have closed it and stored INVALID_SOCKET while away.
    Stop();
    if (static_cast<SOCKET>(m_listen) != INVALID_SOCKET)
        ::closesocket(static_cast<SOCKET>(m_listen));
    WSACleanup();
}

void LoopbackEmulator::Stop()
{
    // Run and Serve test this flag on each pass, and their waits are bounded (20 ms, 2 ms or
    // none), so join returns soon after.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void LoopbackEmulator::WithProcessor(const std::function<void(emu::Processor&)>& f)
{
    std::lock_guard lock(m_mutex);
    f(m_processor);
}

void LoopbackEmulator::SetLog(emu::LogSink sink)
{
    std::lock_guard lock(m_mutex);
    m_log = std::move(sink);
    // Serve compares this counter with its own copy and hands the new sink to the open session on
    // its next pass.
    ++m_logVersion;
}

void LoopbackEmulator::SetFaults(std::vector<emu::FaultRule> faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = std::move(faults);
    ++m_faultsVersion;
}

void LoopbackEmulator::Run()
{
    while (!m_stop) {
        SOCKET listen = static_cast<SOCKET>(m_listen);
        // Away, nothing listens: a connection attempt is refused at once.
        if (m_away && listen != INVALID_SOCKET) {
            ::closesocket(listen);
            // Cleared so that, once back, the next pass rebinds the port.
            m_listen = INVALID_SOCKET;
            continue;
        }
        if (listen == INVALID_SOCKET) {
            // Rebinds m_port, the number fixed at construction. If that fails, e.g. while an old
            // connection still holds the port, the loop retries after 20 ms.
            if (!m_away)
                m_listen = Listen(m_port);
            if (static_cast<SOCKET>(m_listen) == INVALID_SOCKET)
                ::Sleep(20);
            continue;
        }
        // The 20 ms limit keeps the loop checking m_stop and m_away while no client connects.
        if (!Readable(listen, 20))
            continue;
        SOCKET client = ::accept(listen, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        // Turns Nagle off so each small reply frame goes out at once instead of being held back to
        // merge with later ones.
        BOOL on = TRUE;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        ++m_connections;
        // Serve runs on this thread, so any other client waits in the backlog until this one ends.
        Serve(client);
        ::closesocket(client);
    }
}

// Serves one connection until the peer closes, a recv or send fails, the session reports itself
// closed, or stop or away is set. The lock is held only for work on the session and processor,
// never during select or send, so WithProcessor callers are not held up by the socket.
void LoopbackEmulator::Serve(uintptr_t handle)
{
    const SOCKET client = static_cast<SOCKET>(handle);
    std::unique_lock lock(m_mutex);
    emu::Session session(m_processor, emu::LinkKind::Tcp);
    session.SetFaults(m_faults);
    if (m_log)
        session.SetLog(m_log);
    // Copies taken under the lock. A later difference means SetLog or SetFaults ran since, and the
    // change is applied in the loop below.
    int logVersion = m_logVersion;
    int faultsVersion = m_faultsVersion;
    session.Reconnect();
    lock.unlock();
    // The first reply may go out at once.
    auto nextReply = Clock::now();
    char buffer[4096];
    while (!m_stop && !m_away) {
        // Unpaced, replies that wait go out at once, as fast as the wire takes them.
        bool pending = false;
        if (m_paceMs == 0) {
            lock.lock();
            pending = m_processor.HasReply();
            lock.unlock();
        }
        // When unpaced and a reply is already waiting, select only polls, so that reply is not
        // delayed. Otherwise select waits up to 2 ms for input.
        const bool readable = Readable(client, pending ? 0 : 2);
        lock.lock();
        if (logVersion != m_logVersion) {
            session.SetLog(m_log);
            // The processor gets the new sink as well as the session.
            m_processor.SetLog(m_log);
            logVersion = m_logVersion;
        }
        if (faultsVersion != m_faultsVersion) {
            session.SetFaults(m_faults);
            faultsVersion = m_faultsVersion;
        }
        if (readable) {
            int n = ::recv(client, buffer, sizeof buffer, 0);
            // Zero means the client closed and a negative value an error; either ends the
            // connection. The unique_lock releases on return, and Run closes the socket.
            if (n <= 0)
                return;
            session.FeedBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(n)));
        }
        // Silent mode drops queued replies before they can be pumped. Input is still fed, so
        // commands still change the processor.
        if (m_silent)
            m_processor.DiscardReplies();
        if (m_processor.HasReply() && Clock::now() >= nextReply) {
            // Paced, one reply per interval; unpaced, all waiting replies at once. E.g. paceMs 3
            // with five replies queued sends one now and the next no earlier than 3 ms later.
            session.Pump(m_paceMs > 0 ? 1 : m_processor.PendingReplies());
            nextReply = Clock::now() + std::chrono::milliseconds(m_paceMs.load());
        }
        std::vector<uint8_t> out = session.HasOutput() ? session.TakeBytes() : std::vector<uint8_t>{};
        const bool closed = session.Closed();
        lock.unlock();
        if (closed) {
            // exchange clears the one-shot flag, so only this close sets away. A close by the
            // client ends at the recv above and never reaches here.
            if (m_awayAfterClose.exchange(false))
                m_away = true;
            return;
        }
        if (!out.empty() && !SendAll(client, out))
            return;
    }
}

}  // namespace kestra::test
