// The emulator's loopback server as a socket sees it: replies paced one by
// one, junk on the wire survived, a close fault ending the connection and a
// new connection served with the processor's state intact.
#ifndef _WIN32

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/frame.h"
#include "link/socket.h"
#include "tools/emulator/posix/tcp_server.h"

using namespace kestra;

namespace {

struct Served {
    emu::Processor processor;
    std::atomic<bool> stop{false};
    std::unique_ptr<emu::TcpServer> server;
    std::thread thread;

    explicit Served(emu::ServerOptions options) {
        options.port = 0;
        server = std::make_unique<emu::TcpServer>(processor, options, nullptr);
        std::string error;
        REQUIRE_MESSAGE(server->Listen(error), error);
        thread = std::thread([this] { server->Run(stop); });
    }
    ~Served() {
        stop = true;
        thread.join();
    }
    void Connect(net::TcpSocket& socket) {
        REQUIRE(net::TcpSocket::Connect({"127.0.0.1", server->Port()}, 2000, socket) == net::IoResult::Ok);
    }
};

void SendFrame(net::TcpSocket& socket, std::vector<uint8_t> payload, std::vector<uint8_t> before = {}) {
    std::vector<uint8_t> frame(SERIAL_FRAME_MAX);
    frame.resize(EncodeSerialFrame(SERIAL_START_HOST, payload, frame));
    before.insert(before.end(), frame.begin(), frame.end());
    REQUIRE(socket.Send(before.data(), before.size(), 2000) == net::IoResult::Ok);
}

// Reads frames until `count` arrived, the peer closed or two seconds passed.
std::vector<std::vector<uint8_t>> ReadFrames(net::TcpSocket& socket, std::size_t count, bool& closed) {
    SerialParser parser;
    std::vector<std::vector<uint8_t>> frames;
    closed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    uint8_t buffer[512];
    while (frames.size() < count && std::chrono::steady_clock::now() < end) {
        std::size_t got = 0;
        const auto result = socket.Receive(buffer, sizeof buffer, got, 50);
        if (result == net::IoResult::Closed || result == net::IoResult::Error) {
            closed = true;
            break;
        }
        for (std::size_t i = 0; i < got; ++i) {
            if (parser.Feed(buffer[i])) frames.emplace_back(parser.Payload().begin(), parser.Payload().end());
        }
    }
    return frames;
}

}  // namespace

TEST_CASE("The loopback server paces the replies, survives junk and closes on a close fault") {
    emu::ServerOptions options;
    options.paceMs = 2;
    options.faults = {{emu::FaultKind::Close, 0x04, 10}};
    Served served(options);
    bool closed = false;
    {
        net::TcpSocket socket;
        served.Connect(socket);
        std::vector<uint8_t> name{0x12, 0x00, 'Q'};
        name.resize(22, 0);
        SendFrame(socket, name);
        SendFrame(socket, {0x01, 0x02}, {0x00, 0xA5, 0x5A, 0x00});  // junk and a bad length first
        const auto info = ReadFrames(socket, 1, closed);
        REQUIRE(info.size() == 1);
        CHECK(info[0][0] == 0x01);

        const auto start = std::chrono::steady_clock::now();
        SendFrame(socket, {0x0F, 99, 0xFF});
        const auto chunks = ReadFrames(socket, 99, closed);
        CHECK(chunks.size() == 10);  // the 11th chunk closed the connection instead
        CHECK(closed);
        // Ten replies two milliseconds apart cannot all come at once.
        CHECK(std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(18));
    }
    // A new connection is served by the same processor; the fault has fired.
    net::TcpSocket again;
    served.Connect(again);
    SendFrame(again, {0x0F, 99, 0xFF});
    const auto replies = ReadFrames(again, 99 + 23, closed);
    CHECK(!closed);
    REQUIRE(replies.size() == 99 + 23);
    CHECK(replies[99][0] == 0x0D);
    CHECK(replies[99][2] == 'Q');
}

#endif
