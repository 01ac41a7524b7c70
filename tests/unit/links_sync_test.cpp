// The window writer (timer 10): which window of which block goes out, and
// when the reference copy takes the bytes.
#include <doctest/doctest.h>

#include <cstring>

#include "link/sync.h"
#include "model/blocks.h"
#include "model/defaults.h"
#include "unit/link_test_util.h"

namespace kestra {

namespace {

// A processor whose blocks were just read back: working and reference copies
// agree with the model. By default 6 outputs (EqUser 2371, EqUser2 341 bytes);
// an 8-output one before 190821 has EqUser 1579 and EqUser2 178.
struct SyncFixture : test::LinkFixture {
    // Packing all three blocks before copying them into the reference copies makes every working
    // and reference byte equal, so a pass sends nothing until a test changes one; eqUser3Valid set
    // to 1 lets the group block be sent at all.
    explicit SyncFixture(int type = DEVICE_6CH, int date = 220905) {
        model.deviceType = type;
        model.firmwareDate = date;
        ResetAllParameters(model);
        PackEqUser(model);
        PackEqUser2(model);
        PackEqUser3(model);
        std::memcpy(model.eqUserSent, model.eqUser, sizeof model.eqUser);
        std::memcpy(model.eqUser2Sent, model.eqUser2, sizeof model.eqUser2);
        std::memcpy(model.eqUser3Sent, model.eqUser3, sizeof model.eqUser3);
        model.eqUser3Valid = 1;
    }
    // What the processor holds differs at one byte, as after an edit.
    void Differ(uint8_t* sent, int at) { sent[at] ^= 0x5A; }
};

// Builds the expected payload: code, offset as two bytes high first, length as one byte, then that
// slice of the block; offset 279 with length 56 gives {code, 0x01, 0x17, 0x38, 56 bytes}.
test::Bytes Window(uint8_t code, const uint8_t* block, unsigned offset, unsigned length) {
    test::Bytes p{code, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset), static_cast<uint8_t>(length)};
    p.reserve(4 + length);
    p.insert(p.end(), block + offset, block + offset + length);
    return p;
}

}  // namespace

TEST_CASE("links sync: window tiling of the three blocks") {
    struct Case { int n; int count; BlockWindow last; };
    // EqUser windows are 55 bytes first, then 56 each: 1579 = 55 + 27 × 56 + 12, so 29 windows
    // with the last at 1567 of length 12; 2371 = 55 + 41 × 56 + 20 gives 43.
    for (const Case c : {Case{1579, 29, {1567, 12}}, Case{2371, 43, {2351, 20}}, Case{3163, 57, {3135, 28}}}) {
        CAPTURE(c.n);
        REQUIRE(EqUserWindowCount(c.n) == c.count);
        CHECK(EqUserWindow(c.count - 1, c.n) == c.last);
        CHECK(EqUserWindow(0, c.n) == BlockWindow{0, 55});
        // Each window must start where the one before ended, and the last must end exactly at the
        // block size.
        unsigned next = 0;  // no gap, no overlap, nothing past the end
        for (int i = 0; i < c.count; ++i) {
            const BlockWindow w = EqUserWindow(i, c.n);
            CHECK(w.offset == next);
            CHECK(w.length <= 56);
            next = w.offset + w.length;
        }
        CHECK(next == static_cast<unsigned>(c.n));
    }
    // EqUser2 windows are 56 bytes from offset 0: 341 = 6 × 56 + 5 gives 7 windows ending with
    // {336, 5}, and a 36-byte block is a single window.
    for (const Case c : {Case{178, 4, {168, 10}}, Case{242, 5, {224, 18}}, Case{341, 7, {336, 5}},
                         Case{405, 8, {392, 13}}, Case{36, 1, {0, 36}}}) {
        CAPTURE(c.n);
        REQUIRE(EqUser2WindowCount(c.n) == c.count);
        CHECK(EqUser2Window(c.count - 1, c.n) == c.last);
    }
}

TEST_CASE("links sync: one changed byte sends its window, and the reference copy takes it") {
    struct Case { int block; int at; uint8_t code; BlockWindow w; int type = DEVICE_6CH; int date = 220905; };
    // Bytes 54 and 55 sit on either side of the border between the 55-byte first window and the
    // second.
    const Case cases[] = {
        {1, 54, 0x11, {0, 55}},
        {1, 55, 0x11, {55, 56}},
        {1, 1578, 0x11, {1567, 12}, DEVICE_8CH, 190101},
        {1, 2370, 0x11, {2351, 20}},
        {2, 340, 0x16, {336, 5}},
        {2, 177, 0x16, {168, 10}, DEVICE_8CH, 190101},
        {3, 35, 0x1E, {0, 36}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.block);
        CAPTURE(c.at);
        SyncFixture f(c.type, c.date);
        uint8_t* work = c.block == 1 ? f.model.eqUser : c.block == 2 ? f.model.eqUser2 : f.model.eqUser3;
        uint8_t* sent = c.block == 1 ? f.model.eqUserSent : c.block == 2 ? f.model.eqUser2Sent : f.model.eqUser3Sent;
        f.Differ(sent, c.at);
        SyncPass(f.link);
        CHECK(test::SentPayloads(f.link) == std::vector<test::Bytes>{Window(c.code, work, c.w.offset, c.w.length)});
        CHECK(sent[c.at] == work[c.at]);
        // The first pass copied the window into the reference copy, so a second pass finds no
        // difference.
        SyncPass(f.link);
        CHECK(test::SentPayloads(f.link).empty());
    }
}

TEST_CASE("links sync: at most one window per block and pass; all blocks in the same pass") {
    SyncFixture f;
    // Byte 300 falls in 55 + 4 × 56 = 279 up to 334; only window 0, the lower of the two changed
    // windows, goes out on the first pass.
    f.Differ(f.model.eqUserSent, 300);  // window 5 (279..334)
    f.Differ(f.model.eqUserSent, 10);   // window 0
    f.Differ(f.model.eqUser2Sent, 100);
    f.Differ(f.model.eqUser3Sent, 3);
    // Scheduling the store queues nothing by itself; its 0x0D command goes out after the windows
    // of the next pass.
    f.link.ScheduleSavePreset(0);

    auto first = test::SentPayloads(f.link);
    CHECK(first.empty());
    SyncPass(f.link);
    first = test::SentPayloads(f.link);
    REQUIRE(first.size() == 4);
    CHECK(first[0] == Window(0x11, f.model.eqUser, 0, 55));
    // Byte 100 of EqUser2 lies in its second window, 56 to 111.
    CHECK(first[1] == Window(0x16, f.model.eqUser2, 56, 56));
    CHECK(first[2] == Window(0x1E, f.model.eqUser3, 0, 36));
    CHECK(first[3] == test::Bytes{0x0D, 0x00});  // the store follows that pass's windows

    SyncPass(f.link);
    CHECK(test::SentPayloads(f.link) == std::vector<test::Bytes>{Window(0x11, f.model.eqUser, 279, 56)});
    SyncPass(f.link);
    CHECK(test::SentPayloads(f.link).empty());
}

TEST_CASE("links sync: a model edit travels as the window that holds it") {
    SyncFixture f;
    // The value 120 lands in window 1 (55 to 110) as a high byte and a low byte, which the
    // reference copy then holds.
    f.model.eqGain[0][0] = 120;  // CH1 band 1: bytes 81 and 82 of EqUser
    SyncPass(f.link);
    const auto sent = test::SentPayloads(f.link);
    REQUIRE(sent.size() == 1);
    CHECK(sent[0] == Window(0x11, f.model.eqUser, 55, 56));
    CHECK((f.model.eqUserSent[81] << 8 | f.model.eqUserSent[82]) == 120);
}

TEST_CASE("links sync: the group block is not sent before it was read back on this connection") {
    SyncFixture f;
    f.model.eqUser3Valid = 0;
    // This mask edit reaches only the group block (code 0x1E), which stays unsent while
    // eqUser3Valid is 0 and goes out on the first pass after it becomes 1.
    f.model.subSetupMask ^= 0x0003;
    SyncPass(f.link);
    CHECK(test::SentPayloads(f.link).empty());
    f.model.eqUser3Valid = 1;
    SyncPass(f.link);
    const auto sent = test::SentPayloads(f.link);
    REQUIRE(sent.size() == 1);
    CHECK(sent[0][0] == 0x1E);
}

TEST_CASE("links sync: a window refused by a full send ring is sent on a later pass") {
    SyncFixture f;
    const uint8_t filler[] = {0x01, 0x02};
    // Queues filler until the send ring refuses a packet, so the pass below meets a full ring.
    while (f.link.QueuePacket(filler)) {}
    f.events.messages.clear();
    f.Differ(f.model.eqUserSent, 600);
    const uint8_t before = f.model.eqUserSent[600];

    // With the window refused, the reference byte keeps its old value, so byte 600 still differs
    // and its window (55 + 9 × 56 = 559, 56 bytes) is tried again after the ring is drained.
    const SyncPassResult refused = SyncPass(f.link);
    CHECK(refused.refused);
    CHECK_FALSE(refused.eqUser.has_value());
    CHECK(f.model.eqUserSent[600] == before);  // not taken: the processor never got it

    test::DrainSerial(f.link);
    const SyncPassResult later = SyncPass(f.link);
    CHECK(later.eqUser == BlockWindow{559, 56});
    CHECK(test::SentPayloads(f.link) == std::vector<test::Bytes>{Window(0x11, f.model.eqUser, 559, 56)});
    CHECK(f.model.eqUserSent[600] == f.model.eqUser[600]);
}

}  // namespace kestra
