/*
 * Serves the emulated processor behind a loopback TCP listener, one client at a time. Listen must
 * succeed first; it binds the socket and learns the real port. Run then polls the listener and
 * hands each accepted client to Serve. Serve loops: it feeds received bytes to the shared Session,
 * releases held replies once they are old enough, pumps queued processor replies at the paced rate
 * and writes out whatever the session has produced.
 */
#include "tools/emulator/posix/tcp_server.h"

#include <optional>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace kestra::emu {

namespace {

using Clock = std::chrono::steady_clock;

// Loops because send may take only part of the buffer. EINTR retries; any other error or a
// zero-byte send reports failure. MSG_NOSIGNAL makes a closed peer return an error instead of
// raising SIGPIPE.
bool SendAll(int socket, const std::vector<uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr int kHoldMs = 1500;

}  // namespace

TcpServer::TcpServer(Processor& processor, ServerOptions options, LogSink log)
    : m_processor(processor), m_options(std::move(options)), m_log(std::move(log)), m_session(processor, LinkKind::Tcp) {
    // The member copies are used here, since the log and options parameters were moved from.
    m_session.SetLog(m_log);
    m_session.SetFaults(m_options.faults);
}

TcpServer::~TcpServer() {
    if (m_listen >= 0) ::close(m_listen);
}

bool TcpServer::Listen(std::string& error) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 1) != 0) {
        error = std::strerror(errno);
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    return true;
}

void TcpServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load()) {
        pollfd waiting{m_listen, POLLIN, 0};
        // The 20 ms timeout lets the loop notice stop while no client connects.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0) continue;
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (m_log) m_log("-- program connected");
        Serve(client, stop);
        ::close(client);
        if (m_log) m_log("-- connection ended");
        if (m_options.once) return;
    }
}

void TcpServer::Serve(int client, const std::atomic<bool>& stop) {
    Session& session = m_session;
    session.Reconnect();
    auto nextReply = Clock::now();
    std::optional<Clock::time_point> heldSince;
    uint8_t buffer[4096];
    while (!stop.load() && !session.Closed()) {
        int waitMs = 20;
        if (m_processor.HasReply()) {
            // With a reply queued, poll waits only until that reply is due, capped at 20 ms: due
            // in 4 ms gives 4, overdue gives 0. With nothing queued it waits the full 20 ms for
            // input.
            const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(nextReply - Clock::now()).count();
            waitMs = due < 0 ? 0 : static_cast<int>(due < 20 ? due : 20);
        }
        pollfd ready{client, POLLIN, 0};
        const int polled = ::poll(&ready, 1, waitMs);
        if (polled < 0 && errno != EINTR) return;
        if (polled > 0) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;  // the program closed the connection
            session.FeedBytes(std::span<const uint8_t>(buffer, static_cast<std::size_t>(n)));
        }
        // Held replies go out late, after the program's one-second retry.
        if (session.HeldCount() == 0) {
            heldSince.reset();
        } else if (!heldSince) {
            heldSince = Clock::now();
        } else if (Clock::now() - *heldSince >= std::chrono::milliseconds(kHoldMs)) {
            session.ReleaseHeld();
            heldSince.reset();
        }
        if (m_processor.HasReply() && Clock::now() >= nextReply) {
            // Pump is given 1 when pacing and the whole queue length when paceMs is 0; in the
            // latter case nextReply is already due on the next pass.
            session.Pump(m_options.paceMs > 0 ? 1 : m_processor.PendingReplies());
            nextReply = Clock::now() + std::chrono::milliseconds(m_options.paceMs);
        }
        if (session.HasOutput() && !SendAll(client, session.TakeBytes())) return;
    }
}

}  // namespace kestra::emu
