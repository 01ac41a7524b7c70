// The socket shim's guard rails: only loopback is ever connected to, and a
// connect to a closed port fails by itself instead of hanging.
#include <doctest/doctest.h>

#include <chrono>

#include "link/socket.h"
#include "link/tcp_client.h"

namespace kestra {

TEST_CASE("links socket: only loopback addresses are connected to") {
    struct Case { const char* address; bool loopback; };
    for (const Case c : {Case{"127.0.0.1", true}, Case{"127.200.3.4", true}, Case{"10.0.0.1", false},
                         Case{"192.168.1.5", false}, Case{"172.16.0.1", false}, Case{"8.8.8.8", false},
                         Case{"128.0.0.1", false}, Case{"localhost", false}, Case{"", false},
                         Case{"127.0.0.1 ", false}, Case{"::1", false}}) {
        CAPTURE(c.address);
        CHECK(net::IsLoopbackAddress(c.address) == c.loopback);
    }
    // Refused before any socket exists: nothing leaves the machine.
    net::TcpSocket s;
    CHECK(net::TcpSocket::Connect({"10.0.0.1", 6000}, 50, s) == net::IoResult::Error);
    CHECK_FALSE(s.Valid());
    CHECK(net::TcpSocket::Connect({"127.0.0.1", 0}, 50, s) == net::IoResult::Error);
}

TEST_CASE("links socket: a failed connect leaves the client closed, within its time-out") {
    CTcpClient client(net::Endpoint{"127.0.0.1", 1});  // nothing listens there
    const auto t0 = std::chrono::steady_clock::now();
    CHECK(client.Connect(500) == 0);
    CHECK(std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2));
    CHECK(client.GetState() == TCP_STATE_CLOSED);
    CHECK_FALSE(client.Borrow().socket);
    client.Close();  // closing a closed client is harmless
    CHECK(client.GetState() == TCP_STATE_CLOSED);
}

}  // namespace kestra
