// A small TCP socket shim: Winsock on Windows, POSIX sockets elsewhere, so the
// whole TCP link runs natively against the emulator. The processor's address
// is a build setting; while the loopback guard is built in (the default, and
// every build that runs here), only loopback addresses are ever connected to.
//
// Ownership: a TcpSocket is held through a shared_ptr by the connection keeper
// and, for the length of one call, by the receive and send threads. Any of them
// may Shutdown() it to wake the others; the handle itself is closed exactly
// once, by whichever thread drops the last reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestra::net {

// Refused: the address is outside loopback and this build connects to
// loopback only; no socket was created, nothing went on the network.
enum class IoResult { Ok, Timeout, Closed, Error, Refused };

inline constexpr bool LOOPBACK_ONLY = KESTRA_LOOPBACK_ONLY != 0;

// The processor's endpoint from the build settings. Tests may pick another
// port at run time; the address stays on loopback.
struct Endpoint {
    std::string address = KESTRA_TCP_ADDRESS;
    uint16_t port = KESTRA_TCP_PORT;
};

// True for a dotted IPv4 address in 127.0.0.0/8.
bool IsLoopbackAddress(const std::string& ipv4);
// Whether this build may connect to the address at all.
bool AddressAllowed(const std::string& ipv4);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connects with a time-out of its own instead of the system's (which can be
    // tens of seconds). With the loopback guard built in, refuses any address
    // outside loopback before a socket exists. Sets TCP_NODELAY:
    // each frame is one write, and Nagle plus delayed ACK would otherwise add
    // tens of milliseconds per round trip.
    static IoResult Connect(const Endpoint& ep, int timeoutMs, TcpSocket& out);

    bool Valid() const { return m_handle != kInvalid; }

    // Writes all bytes; one send call per frame unless the system takes only a
    // part of it. Timeout when the peer has not taken them within timeoutMs
    // (it stopped reading): the bytes may be partly sent, so the connection
    // is of no more use.
    IoResult Send(const uint8_t* data, size_t len, int timeoutMs);

    // Waits up to timeoutMs for data and reads what is there (at most cap
    // bytes). Closed when the peer closed the connection in order.
    IoResult Receive(uint8_t* buf, size_t cap, size_t& got, int timeoutMs);

    // Ends both directions so that a thread blocked on this socket returns at
    // once. Safe from any thread; the handle stays allocated until Close().
    void Shutdown();

private:
    void Close();

#ifdef _WIN32
    using Handle = uintptr_t;
    static constexpr Handle kInvalid = ~static_cast<uintptr_t>(0);
#else
    using Handle = int;
    static constexpr Handle kInvalid = -1;
#endif
    Handle m_handle = kInvalid;
};

}  // namespace kestra::net
