// The emulator's loopback server as a socket sees it: replies paced one by
// one, junk on the wire survived, a close fault ending the connection and a
// new connection served with the processor's state intact; the processor
// started as the emulator program's command line starts it.
#ifndef _WIN32

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/frame.h"
#include "link/socket.h"
#include "tools/emulator/posix/arguments.h"
#include "tools/emulator/posix/tcp_server.h"

using namespace kestra;

namespace {

struct Served {
    emu::Processor processor;
    std::atomic<bool> stop{false};
    std::unique_ptr<emu::TcpServer> server;
    std::thread thread;

    explicit Served(emu::ServerOptions options) { Serve(std::move(options)); }
    // As `kestra_emulator ARGS` starts it, on a free port.
    explicit Served(const std::vector<std::string>& args) {
        emu::EmulatorArguments arguments;
        std::string error;
        REQUIRE_MESSAGE(emu::ParseEmulatorArguments(args, arguments, error), error);
        emu::StartProcessor(arguments, processor);
        Serve(arguments.server);
    }
    void Serve(emu::ServerOptions options) {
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

// A processor whose update was cut short starts in its boot loader: it
// announces the update mode on every new connection and takes firmware
// commands only, as the program meets it at its start.
TEST_CASE("The emulator started with --update-mode answers as a processor in its update mode") {
    Served served(std::vector<std::string>{"--update-mode", "--pace-ms", "0"});
    bool closed = false;
    for (int connection = 0; connection < 2; ++connection) {
        CAPTURE(connection);
        net::TcpSocket socket;
        served.Connect(socket);
        CHECK(ReadFrames(socket, 1, closed) == std::vector<std::vector<uint8_t>>{{0xFE}});
        // The information query goes unanswered: the next reply, in order, is
        // the transfer's start asking for block 0.
        SendFrame(socket, {0x01, 0x02});
        SendFrame(socket, {0xFC});
        CHECK(ReadFrames(socket, 1, closed) == std::vector<std::vector<uint8_t>>{{0xFF, 0x00, 0x00}});
    }
    // Without the option, a connection is met in silence and the query answered.
    Served normal(std::vector<std::string>{"--pace-ms", "0"});
    net::TcpSocket socket;
    normal.Connect(socket);
    SendFrame(socket, {0x01, 0x02});
    const auto replies = ReadFrames(socket, 1, closed);
    REQUIRE(replies.size() == 1);
    CHECK(replies[0][0] == 0x01);
}

#endif
