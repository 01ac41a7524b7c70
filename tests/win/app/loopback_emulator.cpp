#include "loopback_emulator.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <stdexcept>

namespace kestra::test {

namespace {
using Clock = std::chrono::steady_clock;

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

bool Readable(SOCKET s, int ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return ::select(0, &set, nullptr, nullptr, &tv) > 0;
}
}  // namespace

LoopbackEmulator::LoopbackEmulator(std::vector<emu::FaultRule> faults, int paceMs)
    : m_faults(std::move(faults)), m_paceMs(paceMs)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 1) != 0)
        throw std::runtime_error("loopback emulator: cannot listen");
    int length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_listen = s;
    m_thread = std::thread([this] { Run(); });
}

LoopbackEmulator::~LoopbackEmulator()
{
    Stop();
    ::closesocket(static_cast<SOCKET>(m_listen));
    WSACleanup();
}

void LoopbackEmulator::Stop()
{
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
    ++m_logVersion;
}

void LoopbackEmulator::Run()
{
    const SOCKET listen = static_cast<SOCKET>(m_listen);
    while (!m_stop) {
        if (!Readable(listen, 20))
            continue;
        SOCKET client = ::accept(listen, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        BOOL on = TRUE;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        ++m_connections;
        Serve(client);
        ::closesocket(client);
    }
}

void LoopbackEmulator::Serve(uintptr_t handle)
{
    const SOCKET client = static_cast<SOCKET>(handle);
    std::unique_lock lock(m_mutex);
    emu::Session session(m_processor, emu::LinkKind::Tcp);
    session.SetFaults(m_faults);
    if (m_log)
        session.SetLog(m_log);
    int logVersion = m_logVersion;
    session.Reconnect();
    lock.unlock();
    auto nextReply = Clock::now();
    char buffer[4096];
    while (!m_stop) {
        // Unpaced, replies that wait go out at once, as fast as the wire takes them.
        bool pending = false;
        if (m_paceMs == 0) {
            lock.lock();
            pending = m_processor.HasReply();
            lock.unlock();
        }
        const bool readable = Readable(client, pending ? 0 : 2);
        lock.lock();
        if (logVersion != m_logVersion) {
            session.SetLog(m_log);
            m_processor.SetLog(m_log);
            logVersion = m_logVersion;
        }
        if (readable) {
            int n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            session.FeedBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(n)));
        }
        if (m_silent)
            m_processor.DiscardReplies();
        if (m_processor.HasReply() && Clock::now() >= nextReply) {
            session.Pump(m_paceMs > 0 ? 1 : m_processor.PendingReplies());
            nextReply = Clock::now() + std::chrono::milliseconds(m_paceMs.load());
        }
        std::vector<uint8_t> out = session.HasOutput() ? session.TakeBytes() : std::vector<uint8_t>{};
        const bool closed = session.Closed();
        lock.unlock();
        if (closed || (!out.empty() && !SendAll(client, out)))
            return;
    }
}

}  // namespace kestra::test
