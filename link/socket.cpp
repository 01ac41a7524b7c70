#include "link/socket.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // inet_pton, WSAPoll
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kestra::net {

namespace {

#ifdef _WIN32
// Winsock is started once for the process and never released: the link
// reconnects for the life of the program, and a per-connection start and
// release pair gains nothing.
bool EnsureWinsock() {
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}
int LastError() { return WSAGetLastError(); }
bool WouldBlock(int e) { return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS; }
using PollFd = WSAPOLLFD;
int PollOne(PollFd& p, int timeoutMs) { return WSAPoll(&p, 1, timeoutMs); }
void SetNonBlocking(uintptr_t s) {
    u_long mode = 1;
    ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &mode);
}
// Older Windows never reports a refused connect through WSAPoll, so each
// failed attempt would last the whole time-out: select reports it at once.
int WaitConnected(uintptr_t s, int timeoutMs) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(static_cast<SOCKET>(s), &writable);
    FD_SET(static_cast<SOCKET>(s), &failed);
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return select(0, nullptr, &writable, &failed, &tv);
}
void CloseHandle_(uintptr_t s) { closesocket(static_cast<SOCKET>(s)); }
constexpr int kSendFlags = 0;
constexpr int kShutBoth = SD_BOTH;
#else
bool EnsureWinsock() { return true; }
int LastError() { return errno; }
bool WouldBlock(int e) { return e == EINPROGRESS || e == EWOULDBLOCK || e == EAGAIN; }
using PollFd = pollfd;
int PollOne(PollFd& p, int timeoutMs) {
    int r;
    do r = poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r;
}
void SetNonBlocking(int s) {
    fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) | O_NONBLOCK);
}
int WaitConnected(int s, int timeoutMs) {
    PollFd p{};
    p.fd = s;
    p.events = POLLOUT;
    return PollOne(p, timeoutMs);
}
void CloseHandle_(int s) { close(s); }
constexpr int kSendFlags = MSG_NOSIGNAL;  // a dead peer must not kill the program
constexpr int kShutBoth = SHUT_RDWR;
#endif

}  // namespace

bool IsLoopbackAddress(const std::string& ipv4) {
    in_addr a{};
    if (inet_pton(AF_INET, ipv4.c_str(), &a) != 1) return false;
    return (ntohl(a.s_addr) >> 24) == 127;
}

bool AddressAllowed(const std::string& ipv4) { return !LOOPBACK_ONLY || IsLoopbackAddress(ipv4); }

TcpSocket::~TcpSocket() { Close(); }

void TcpSocket::Close() {
    if (m_handle != kInvalid) CloseHandle_(m_handle);
    m_handle = kInvalid;
}

IoResult TcpSocket::Connect(const Endpoint& ep, int timeoutMs, TcpSocket& out) {
    out.Close();
    if (!AddressAllowed(ep.address)) return IoResult::Refused;
    if (ep.port == 0) return IoResult::Error;
    if (!EnsureWinsock()) return IoResult::Error;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(ep.port);
    inet_pton(AF_INET, ep.address.c_str(), &addr.sin_addr);

    auto s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (static_cast<Handle>(s) == kInvalid) return IoResult::Error;
    TcpSocket candidate;
    candidate.m_handle = static_cast<Handle>(s);

    SetNonBlocking(candidate.m_handle);
    if (connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (!WouldBlock(LastError())) return IoResult::Error;
        const int r = WaitConnected(candidate.m_handle, timeoutMs);
        if (r == 0) return IoResult::Timeout;
        if (r < 0) return IoResult::Error;
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0 || err != 0)
            return IoResult::Error;
    }
    // The socket stays non-blocking: every send and receive then waits
    // through a poll with a bound, never inside the system call, so no thread
    // of the link can be held by a processor that stops reading (and a Wine
    // that may not wake a blocked send at a shutdown cannot hold it either).
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    out.m_handle = candidate.m_handle;
    candidate.m_handle = kInvalid;
    return IoResult::Ok;
}

IoResult TcpSocket::Send(const uint8_t* data, size_t len, int timeoutMs) {
    if (!Valid()) return IoResult::Closed;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (len > 0) {
        auto n = send(m_handle, reinterpret_cast<const char*>(data), static_cast<int>(len), kSendFlags);
        if (n < 0) {
            const int e = LastError();
#ifndef _WIN32
            if (e == EINTR) continue;
#endif
            if (!WouldBlock(e)) return IoResult::Error;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return IoResult::Timeout;
            PollFd p{};
            p.fd = m_handle;
            p.events = POLLOUT;
            const int r = PollOne(p, static_cast<int>(left));
            if (r == 0) return IoResult::Timeout;
            if (r < 0) return IoResult::Error;
            continue;  // writable, or an error the next send reports
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return IoResult::Ok;
}

IoResult TcpSocket::Receive(uint8_t* buf, size_t cap, size_t& got, int timeoutMs) {
    got = 0;
    if (!Valid()) return IoResult::Closed;
    PollFd p{};
    p.fd = m_handle;
    p.events = POLLIN;
    int r = PollOne(p, timeoutMs);
    if (r == 0) return IoResult::Timeout;
    if (r < 0) return IoResult::Error;
    auto n = recv(m_handle, reinterpret_cast<char*>(buf), static_cast<int>(cap), 0);
    if (n == 0) return IoResult::Closed;
    if (n < 0) {
        int e = LastError();
#ifndef _WIN32
        if (e == EINTR) return IoResult::Timeout;
#endif
        return WouldBlock(e) ? IoResult::Timeout : IoResult::Error;
    }
    got = static_cast<size_t>(n);
    return IoResult::Ok;
}

void TcpSocket::Shutdown() {
    if (Valid()) shutdown(m_handle, kShutBoth);
}

}  // namespace kestra::net
