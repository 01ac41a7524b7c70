/*
 * Tests the framing layer: HID reports, serial frames, their byte-wise parser, and the fixed-slot
 * packet ring. Encoders are checked byte by byte against hand-worked sums. The parser is fed one
 * byte at a time through FeedAll, so how it resynchronises after bad input shows in which payloads
 * come out. The ring is checked for its entry limit and for ordered, untorn delivery under
 * concurrent producers.
 */
#include <doctest/doctest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "link/frame.h"
#include "link/packet_ring.h"

using namespace kestra;
using Bytes = std::vector<uint8_t>;

namespace {

// Feeds bytes singly, copying Payload as soon as Feed reports a finished frame and before the next
// byte goes in. Returns the last finished payload, or an empty one if none finished, and appends
// every finished payload to frames when it is given.
Bytes FeedAll(SerialParser& p, const Bytes& in, std::vector<Bytes>* frames = nullptr) {
    Bytes last;
    for (uint8_t b : in) {
        if (p.Feed(b)) {
            last.assign(p.Payload().begin(), p.Payload().end());
            if (frames) frames->push_back(last);
        }
    }
    return last;
}

}  // namespace

TEST_CASE("HID report layout, limits and check") {
    HidReport r;
    REQUIRE(EncodeHidReport(Bytes{0x01, 0x02}, r));
    // Layout is report id 0x00, length, payload, then a sum of the payload bytes alone: 0x01 +
    // 0x02 = 0x03, with the length not counted.
    CHECK(Bytes(r.begin(), r.begin() + 5) == Bytes{0x00, 0x02, 0x01, 0x02, 0x03});
    CHECK(HidReportPayload(r).size() == 2);

    Bytes full(62, 0x11);
    REQUIRE(EncodeHidReport(full, r));
    // 62 payload bytes put the sum at index 2 + 62 = 64, and 62 × 0x11 = 0x43A keeps only its low
    // byte.
    CHECK(r[64] == static_cast<uint8_t>(62 * 0x11));
    CHECK(HidReportPayload(r).size() == 62);

    // 62 is the largest payload; 63 bytes and an empty payload are both refused.
    CHECK_FALSE(EncodeHidReport(Bytes(63, 1), r));
    CHECK_FALSE(EncodeHidReport(Bytes{}, r));

    // Decoding gives an empty payload for a wrong sum, a length of 0 or a length of 63.
    HidReport bad{};
    bad[1] = 2; bad[2] = 0x01; bad[3] = 0x02; bad[4] = 0x04;  // wrong sum
    CHECK(HidReportPayload(bad).empty());
    bad[4] = 0x03;
    CHECK(HidReportPayload(bad).size() == 2);
    bad[1] = 0;
    CHECK(HidReportPayload(bad).empty());
    bad[1] = 63;
    CHECK(HidReportPayload(bad).empty());
}

TEST_CASE("serial frame encoding: sum wraps, 131-byte limit") {
    std::array<uint8_t, SERIAL_FRAME_MAX> out{};
    // A host frame is 0x5A, length, payload, sum, and the call returns its size, payload plus 3;
    // 0xFF + 0x02 = 0x101 wraps to 0x01.
    CHECK(EncodeSerialFrame(SERIAL_START_HOST, Bytes{0xFF, 0x02}, out) == 5);
    CHECK(Bytes(out.begin(), out.begin() + 5) == Bytes{0x5A, 0x02, 0xFF, 0x02, 0x01});
    CHECK(EncodeSerialFrame(SERIAL_START_HOST, Bytes(131, 2), out) == 134);
    CHECK(out[133] == static_cast<uint8_t>(131 * 2));
    CHECK(EncodeSerialFrame(SERIAL_START_HOST, Bytes(132, 2), out) == 0);
}

TEST_CASE("device frame parser") {
    struct Case {
        const char* name;
        Bytes in;
        std::vector<Bytes> frames;
    };
    // Device frames start with 0xA5, and 0x5A is skipped like any garbage. Once a length is read,
    // payload bytes are counted without looking for a start. After a refused length or a bad sum,
    // bytes are dropped until the next 0xA5.
    const Case cases[] = {
        {"plain frame", {0xA5, 0x02, 0x01, 0x02, 0x03}, {{0x01, 0x02}}},
        {"bad sum dropped", {0xA5, 0x02, 0x01, 0x02, 0x04}, {}},
        {"garbage before start skipped", {0x00, 0x13, 0x5A, 0xA5, 0x01, 0x10, 0x10}, {{0x10}}},
        {"A5 inside payload is payload", {0xA5, 0x02, 0xA5, 0x01, 0xA6}, {{0xA5, 0x01}}},
        {"length 0 resyncs", {0xA5, 0x00, 0xA5, 0x01, 0x07, 0x07}, {{0x07}}},
        {"length 63 refused, byte not a start", {0xA5, 0x3F, 0x01, 0x01}, {}},
        {"after bad sum waits for next start", {0xA5, 0x01, 0x05, 0x00, 0x01, 0x05, 0xA5, 0x01, 0x05, 0x05}, {{0x05}}},
        {"two frames back to back", {0xA5, 0x01, 0x01, 0x01, 0xA5, 0x01, 0x02, 0x02}, {{0x01}, {0x02}}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        SerialParser p;
        std::vector<Bytes> got;
        FeedAll(p, c.in, &got);
        CHECK(got == c.frames);
    }

    // Parser state carries across FeedAll calls: the first 30 bytes end inside the payload and
    // yield nothing.
    SUBCASE("62-byte frame accepted, split across calls") {
        SerialParser p;
        Bytes payload(62, 0x21);
        Bytes in{0xA5, 62};
        in.reserve(2 + payload.size() + 1);
        in.insert(in.end(), payload.begin(), payload.end());
        in.push_back(Checksum8(payload));
        Bytes first(in.begin(), in.begin() + 30), rest(in.begin() + 30, in.end());
        CHECK(FeedAll(p, first).empty());
        CHECK(FeedAll(p, rest) == payload);
    }
}

TEST_CASE("host-side parser takes long frames and the 518-byte firmware frame") {
    // Built for host frames with the full payload limit, so lengths above the 62 that the default
    // parser accepts pass through.
    SerialParser p(SERIAL_START_HOST, SERIAL_MAX_PAYLOAD, true);
    std::array<uint8_t, SERIAL_FRAME_MAX> out{};
    const size_t n = EncodeSerialFrame(SERIAL_START_HOST, Bytes(131, 9), out);
    CHECK(FeedAll(p, Bytes(out.begin(), out.begin() + n)) == Bytes(131, 9));

    TcpFirmwareFrame fw;
    // The firmware frame holds 0xFF where the length byte sits, yet the parser returns exactly
    // TCP_FW_PAYLOAD bytes, led by 0xFD, the two codes passed in, then the data.
    EncodeTcpFirmwareFrame(0x01, 0x02, Bytes{1, 2, 3}, fw);
    CHECK(fw[0] == 0x5A);
    CHECK(fw[1] == 0xFF);
    CHECK(fw[8] == 0xFF);
    Bytes got = FeedAll(p, Bytes(fw.begin(), fw.end()));
    REQUIRE(got.size() == TCP_FW_PAYLOAD);
    CHECK(Bytes(got.begin(), got.begin() + 6) == Bytes{0xFD, 0x01, 0x02, 1, 2, 3});
}

// Here a slot holds at most 4 bytes and the ring takes 49 entries; the 50th Push returns false and
// the stored entries stay intact.
TEST_CASE("ring refuses the 50th entry instead of losing 49") {
    PacketRing<4> ring;
    for (uint8_t i = 0; i < 49; ++i) REQUIRE(ring.Push(Bytes{i}));
    CHECK_FALSE(ring.Push(Bytes{0xEE}));
    CHECK(ring.Pending() == 49);
    PacketRing<4>::Slot s;
    REQUIRE(ring.TryPop(s));
    CHECK(s.View()[0] == 0);
    CHECK(ring.Push(Bytes{0x77}));  // room again after one was taken
    CHECK_FALSE(ring.Push(Bytes{1, 2, 3, 4, 5}));  // larger than a slot
    ring.Clear();
    CHECK(ring.Empty());
    ring.Pop();  // on an empty ring: nothing happens
    CHECK(ring.Empty());
}

TEST_CASE("ring: concurrent producers lose and tear nothing") {
    PacketRing<8> ring;
    constexpr int kProducers = 4, kPerProducer = 2000;
    std::atomic<bool> done{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // Entries are 8 bytes: byte 0 is the producer, bytes 1 and 2 are the index with the low
        // byte first, and bytes 3 to 7 repeat the producer. When the ring is full, Push fails and
        // the producer yields and retries.
        producers.emplace_back([&ring, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                // every byte of an entry carries the same tag so a torn slot shows
                const Bytes entry(8, static_cast<uint8_t>(p));
                Bytes tagged = entry;
                tagged[1] = static_cast<uint8_t>(i & 0xFF);
                tagged[2] = static_cast<uint8_t>(i >> 8);
                while (!ring.Push(tagged)) std::this_thread::yield();
            }
        });
    }
    std::vector<int> nextExpected(kProducers, 0);
    int received = 0;
    bool torn = false, outOfOrder = false;
    // A single consumer pops until all 4 × 2000 entries arrive. A stray byte among 3 to 7, a
    // length other than 8, or an unknown producer counts as torn. Each producer's indices must
    // arrive as pushed, from 0 to 1999.
    std::thread consumer([&] {
        PacketRing<8>::Slot s;
        while (received < kProducers * kPerProducer) {
            if (!ring.TryPop(s)) { std::this_thread::yield(); continue; }
            const int p = s.bytes[0];
            const int i = s.bytes[1] | (s.bytes[2] << 8);
            for (int k = 3; k < 8; ++k) torn |= s.bytes[k] != p;
            torn |= s.length != 8 || p >= kProducers;
            if (p < kProducers) {
                outOfOrder |= i != nextExpected[p];
                nextExpected[p] = i + 1;
            }
            ++received;
        }
        done = true;
    });
    for (auto& t : producers) t.join();
    consumer.join();
    CHECK(done);
    CHECK_FALSE(torn);
    CHECK_FALSE(outOfOrder);
    CHECK(ring.Empty());
}
