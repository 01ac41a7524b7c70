// The socket shim's guard rails: only loopback is ever connected to, and a
// connect to a closed port fails by itself instead of hanging.
#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "link/socket.h"
#include "link/tcp_client.h"
#include "link/tcp_link.h"
#include "tests/wait_until.h"
#include "unit/link_test_util.h"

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
    // Every build that runs here has the guard built in.
    REQUIRE(net::LOOPBACK_ONLY);
    // Refused before any socket exists: nothing leaves the machine.
    net::TcpSocket s;
    CHECK(net::TcpSocket::Connect({"10.0.0.1", 6000}, 50, s) == net::IoResult::Refused);
    CHECK_FALSE(s.Valid());
    CHECK(net::TcpSocket::Connect({"127.0.0.1", 0}, 50, s) == net::IoResult::Error);
}

TEST_CASE("links socket: the link told to reach a processor outside loopback says so once and sends nothing") {
    Model model;
    test::RecordingEvents events;
    DeviceLink link(model, &events);
    TcpLinkTiming timing;
    timing.reconnectMs = 5;
    TcpLink tcp(link, net::Endpoint{"192.168.1.5", 6000}, timing);
    int sent = 0;
    tcp.SetSendTap([&](std::span<const uint8_t>) { ++sent; });
    link.SendInfoQuery();
    tcp.Start();
    CHECK(test::WaitUntil([&] { return tcp.Client().AddressRefused(); }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // many attempts
    tcp.Stop();
    CHECK(tcp.Connections() == 0);
    CHECK(sent == 0);
    CHECK(events.messages == std::vector{LinkMessage::AddressRefused});
    const std::string text = LinkMessageText(LinkMessage::AddressRefused);
    CHECK(text.find("loopback") != std::string::npos);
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

// A processor that accepted the connection and then stopped reading: the
// system's buffers fill, and a send must give up at its bound instead of
// holding the send thread (and the Stop that joins it) for good.
TEST_CASE("links socket: a send to a peer that stopped reading ends at its time-out") {
#ifdef _WIN32
    WSADATA wsa;
    REQUIRE(WSAStartup(MAKEWORD(2, 2), &wsa) == 0);
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    REQUIRE(listener != INVALID_SOCKET);
    int len = sizeof(sockaddr_in);
#else
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    REQUIRE(listener >= 0);
    socklen_t len = sizeof(sockaddr_in);
#endif
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    REQUIRE(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    REQUIRE(listen(listener, 1) == 0);
    REQUIRE(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0);

    auto socket = std::make_shared<net::TcpSocket>();
    REQUIRE(net::TcpSocket::Connect({"127.0.0.1", ntohs(addr.sin_port)}, 2000, *socket) == net::IoResult::Ok);
    // Far more than loopback's buffers hold; nobody reads it. The send runs
    // on a thread of its own that the test never joins: a send that blocks
    // for good (under Wine neither a shutdown nor a close wakes it) fails
    // the test at its bound and stays behind until the program ends,
    // holding what it uses.
    struct Shared {
        std::vector<uint8_t> bytes = std::vector<uint8_t>(64 << 20, 0x5A);
        std::atomic<bool> ended{false};
        net::IoResult result = net::IoResult::Ok;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([socket, shared] {
        shared->result = socket->Send(shared->bytes.data(), shared->bytes.size(), 300);
        shared->ended = true;
    }).detach();
    const bool ended = test::WaitUntil([&] { return shared->ended.load(); }, 30000, 10);
    CHECK_MESSAGE(ended, "the send to a peer that never reads did not end within 30 s");
    if (ended) CHECK(shared->result == net::IoResult::Timeout);
#ifdef _WIN32
    closesocket(listener);
#else
    close(listener);
#endif
}

}  // namespace kestra
