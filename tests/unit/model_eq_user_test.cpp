/*
 * Tests the main EqUser block. PackEqUser lays channel levels, delays, phase, EQ bands and filters
 * into the byte array. DecodeEqUser reads a received block back, corrects out-of-range fields and
 * resets channels the firmware lacks. Models start from the reset defaults, and Receive stores
 * each block in both the working and the Sent copies; after a decode and a pack, a working byte
 * differs from Sent only where the decode corrected it. The layout is a head with CH1 to CH6
 * delays and levels and the master at byte 18. Six 194-byte records follow from byte 19, then
 * 198-byte CH7 to CH16 records from byte 1183.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "model/blocks.h"
#include "model/defaults.h"
#include "model/values.h"

using namespace kestra;

namespace {

// Defaults are all in range, so a packed fresh model is a block that the decode leaves as it is.
std::unique_ptr<Model> MakeModel(int type = DEVICE_16CH, int date = 211212)
{
    auto m = std::make_unique<Model>();
    m->deviceType = type;
    m->firmwareDate = date;
    ResetAllParameters(*m);
    return m;
}

// Words are stored high byte first; Write16 keeps only the low 16 bits of v.
int Read16(const uint8_t* b, int at) { return (b[at] << 8) | b[at + 1]; }
void Write16(uint8_t* b, int at, int v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// Stores a block as the read-back does: into both copies.
void Receive(Model& m, const uint8_t* block)
{
    std::copy_n(block, EQ_USER_MAX, m.eqUser);
    std::copy_n(block, EQ_USER_MAX, m.eqUserSent);
}

}  // namespace

TEST_CASE("EqUser length follows device type and firmware date")
{
    struct Case { int type, date, length; };
    // 1579, 2371 and 3163 are 1183 plus 2, 6 and 10 records of 198 bytes, ending after CH8, CH12
    // and CH16.
    const Case cases[] = {
        {DEVICE_8CH, 190820, 1579}, {DEVICE_8CH, 190821, 2371}, {DEVICE_6CH, 190820, 2371},
        {DEVICE_10CH, 211212, 2371}, {DEVICE_12CH, 100101, 3163}, {DEVICE_16CH, 190820, 3163},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.date);
        auto m = MakeModel(c.type, c.date);
        CHECK(GetEqUserParaNum(*m) == c.length);
    }
}

TEST_CASE("Delay, level and phase bytes of the head and of the CH7-CH16 records")
{
    // offsets written out by hand, so that a shifted layout shows
    struct Case { int channel, first, second, level, muteBit; };
    const Case cases[] = {
        {0, 0, 1, 12, 0x1}, {5, 10, 11, 17, 0x20}, {6, 1183, 1184, 1185, 0x80}, {15, 2965, 2966, 2967, 0x10000}};
    for (const Case& c : cases) {
        CAPTURE(c.channel);
        auto m = MakeModel();
        m->channelGain[c.channel] = GAIN_OFF;
        m->delay[c.channel].SetValue(0x123);
        m->phaseMask = 1 << c.channel;
        PackEqUser(*m);
        CHECK(m->eqUser[c.first] == 0x41);
        CHECK(m->eqUser[c.second] == 0x23);
        CHECK(m->eqUser[c.level] == 0xD8);

        auto fresh = MakeModel();
        Receive(*fresh, m->eqUser);
        DecodeEqUser(*fresh);
        CHECK(fresh->delay[c.channel].GetValue() == 0x123);
        CHECK(fresh->channelGain[c.channel] == GAIN_OFF);
        CHECK(fresh->phaseMask == 1 << c.channel);
        // The expected mute bit is bit c for CH1 to CH6 and bit c + 1 for CH7 to CH16, as the
        // cases list.
        CHECK(fresh->muteMask == c.muteBit);
    }
}

TEST_CASE("Band and filter fields sit where each record layout puts them")
{
    // record base, then offsets of freq/gain/Q and of the six filter fields, per layout
    struct Case { int channel, base, freq, gain, q, hpfType, hpfFreq, hpfSlope, lpfType, lpfFreq, lpfSlope; };
    // Short records put freq, gain and Q at 0, 62 and 124 and the filters at 186 to 193. Long
    // records shift the bands by 4 and store each slope before its frequency.
    const Case cases[] = {
        {2, 19 + 2 * 194, 0, 62, 124, 186, 187, 189, 190, 191, 193},
        {9, 1183 + 3 * 198, 4, 66, 128, 190, 192, 191, 194, 196, 195},
    };
    for (const Case& c : cases) {
        CAPTURE(c.channel);
        auto m = MakeModel();
        const int ch = c.channel;
        for (int b = 0; b < BAND_COUNT; ++b) {
            m->eqFreq[ch][b] = 1000 + b;
            m->eqGain[ch][b] = b * 3;
            // Band b gets Q_TABLE[3b], so band 30 uses entry 90, which packs to 466 and decodes
            // back to index 90.
            m->eqQ[ch][b] = Q_TABLE[b * 3];
        }
        m->hpfType[ch] = 1;
        m->hpfFreq[ch] = 0x1234;
        m->hpfSlope[ch] = 5;
        m->lpfType[ch] = 2;
        m->lpfFreq[ch] = 0x0F0E;
        m->lpfSlope[ch] = 7;
        PackEqUser(*m);
        const uint8_t* r = m->eqUser + c.base;
        CHECK(Read16(r, c.freq) == 1000);
        CHECK(Read16(r, c.freq + 60) == 1030);
        CHECK(Read16(r, c.gain + 2) == 3);
        CHECK(Read16(r, c.gain + 60) == 90);
        // Q goes out as Q times 100, so Q_TABLE[0] is sent as 10.
        CHECK(Read16(r, c.q) == 10);
        CHECK(Read16(r, c.q + 60) == 466);
        CHECK(r[c.hpfType] == 1);
        CHECK(Read16(r, c.hpfFreq) == 0x1234);
        CHECK(r[c.hpfSlope] == 5);
        CHECK(r[c.lpfType] == 2);
        CHECK(Read16(r, c.lpfFreq) == 0x0F0E);
        CHECK(r[c.lpfSlope] == 7);

        auto fresh = MakeModel();
        Receive(*fresh, m->eqUser);
        DecodeEqUser(*fresh);
        CHECK(fresh->eqFreq[ch][30] == 1030);
        CHECK(fresh->eqGain[ch][30] == 90);
        CHECK(fresh->eqQ[ch][30] == Q_TABLE[90]);
        CHECK(fresh->eqQIndex[ch][30] == 90);
        CHECK(fresh->hpfType[ch] == 1);
        CHECK(fresh->hpfFreq[ch] == 0x1234);
        CHECK(fresh->hpfSlope[ch] == 5);
        CHECK(fresh->lpfType[ch] == 2);
        CHECK(fresh->lpfFreq[ch] == 0x0F0E);
        CHECK(fresh->lpfSlope[ch] == 7);
    }
}

TEST_CASE("Decoding corrects out-of-range fields, and the next pack sends the correction")
{
    // CH1 record at 19, CH8 record at 1381 (the other layout); band 4 and the filters
    struct Case { const char* what; int channel; int offset; int size; int raw; int expected; };
    // Band 4 sits 2 * 4 = 8 bytes into each band table, so CH1's band 4 frequency is at 19 + 8 and
    // CH8's band 4 gain is at r8 + 66 + 8.
    const int r1 = 19, r8 = 1183 + 198;
    // Frequencies clamp to 20 to 20000, types to 0 to 2 and slopes to 0 to 8, but a gain above 300
    // falls back to 150.
    const Case cases[] = {
        {"band frequency 0", 0, r1 + 8, 2, 0, 20},
        {"band frequency 20001", 7, r8 + 4 + 8, 2, 20001, 20000},
        {"band frequency 65535", 0, r1 + 8, 2, 0xFFFF, 20000},
        {"band gain 301", 0, r1 + 62 + 8, 2, 301, 150},
        {"band gain 300 stays", 7, r8 + 66 + 8, 2, 300, 300},
        {"band gain 65535", 7, r8 + 66 + 8, 2, 0xFFFF, 150},
        {"high-pass type 3", 0, r1 + 186, 1, 3, 2},
        {"high-pass type 255", 7, r8 + 190, 1, 255, 2},
        {"high-pass frequency 0", 7, r8 + 192, 2, 0, 20},
        {"high-pass slope 9", 0, r1 + 189, 1, 9, 8},
        {"low-pass type 4", 7, r8 + 194, 1, 4, 2},
        {"low-pass frequency 30000", 0, r1 + 191, 2, 30000, 20000},
        {"low-pass slope 255", 7, r8 + 195, 1, 255, 8},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        auto m = MakeModel();
        PackEqUser(*m);
        // The packed defaults give a valid block; only the field under test is then made bad.
        if (c.size == 2) Write16(m->eqUser, c.offset, c.raw);
        else m->eqUser[c.offset] = static_cast<uint8_t>(c.raw);
        // Receive reads from a separate vector because its first copy writes into eqUser itself.
        Receive(*m, std::vector<uint8_t>(m->eqUser, m->eqUser + EQ_USER_MAX).data());
        DecodeEqUser(*m);
        PackEqUser(*m);
        const int packed = c.size == 2 ? Read16(m->eqUser, c.offset) : m->eqUser[c.offset];
        CHECK(packed == c.expected);
        // The working copy differs from Sent exactly when the decode had to correct the raw value.
        CHECK((c.raw != c.expected) == !std::equal(m->eqUser, m->eqUser + EQ_USER_MAX, m->eqUserSent));
    }
}

TEST_CASE("Level, master and Q fall back or clamp as received")
{
    auto m = MakeModel();
    PackEqUser(*m);
    m->eqUser[0] = 0xF5;   // level bits 10-7 all set, delay bits 11-8 = 5
    m->eqUser[1] = 0x67;
    m->eqUser[12] = 0x7F;  // level 2047, no phase
    m->eqUser[1185] = 0x80 | 0x59;  // CH7: level 601, phase on
    m->eqUser[1183] = 0x40;
    // Master 200 is above 60; it decodes as MASTER_VOLUME_OFF and packs back as 60.
    m->eqUser[18] = 200;
    // Raw Q 5 is below 10 and clamps to 0.1 at index 0; 2000 clamps to 10.0 at index 111; 28 is in
    // range and gives 0.28 at index 18.
    Write16(m->eqUser, 19 + 124, 5);      // CH1 band 0 Q raw 5
    Write16(m->eqUser, 19 + 124 + 2, 2000);
    Write16(m->eqUser, 19 + 124 + 4, 28);
    m->muteMask = 0x7F;  // every earlier mute is replaced by what the levels say

    const auto result = DecodeEqUser(*m);
    // Levels 2047 and 601 both exceed 600 and fall to 0 without a channel mute, so only the master
    // bit remains.
    CHECK(m->channelGain[0] == 0);
    CHECK(m->delay[0].GetValue() == 0x567);
    CHECK(m->channelGain[6] == 0);
    CHECK(m->phaseMask == 1 << 6);
    CHECK(m->masterVolume == MASTER_VOLUME_OFF);
    CHECK(m->muteMask == MUTE_BIT_MASTER);
    CHECK(m->eqQ[0][0] == 0.1);
    CHECK(m->eqQIndex[0][0] == 0);
    CHECK(m->eqQ[0][1] == 10.0);
    CHECK(m->eqQIndex[0][1] == 111);
    CHECK(m->eqQ[0][2] == 0.28);
    CHECK(m->eqQIndex[0][2] == 18);
    CHECK(result.stopWatchdog);

    PackEqUser(*m);
    CHECK(m->eqUser[18] == 60);
    // The pack keeps delay nibble 5 and phase bit 7, while the out-of-range level bits become
    // zero.
    CHECK(m->eqUser[0] == 0x05);
    CHECK(m->eqUser[12] == 0x00);
    CHECK(m->eqUser[1185] == 0x80);
    CHECK(Read16(m->eqUser, 19 + 124) == 10);
    CHECK(Read16(m->eqUser, 19 + 126) == 1000);
    CHECK(Read16(m->eqUser, 19 + 128) == 28);

    // An in-range master restores the volume and clears the mute bits.
    m->eqUser[18] = 12;
    DecodeEqUser(*m);
    CHECK(m->masterVolume == 12);
    CHECK(m->muteMask == 0);
    CHECK(m->savedMasterVolume == 0);
}

TEST_CASE("A delay of 4095 reaches the holder unchanged")
{
    auto m = MakeModel();
    PackEqUser(*m);
    // CH4's delay bytes are 6 and 7; the twelve-bit maximum 4095 passes through, and the holder
    // keeps 7 as its previous value.
    m->eqUser[2 * 3] = 0x0F;
    m->eqUser[2 * 3 + 1] = 0xFF;
    m->delay[3].SetValue(7);
    DecodeEqUser(*m);
    CHECK(m->delay[3].GetValue() == 4095);
    CHECK(m->delay[3].GetPrevValue() == 7);
}

TEST_CASE("Q read back from any raw value packs to the same raw value")
{
    auto m = MakeModel();
    // For each raw Q in both layouts, the decode keeps q and takes as index the first table entry
    // not below q, and the pack must give the same raw value back.
    for (int raw = 10; raw <= 1000; ++raw) {
        Write16(m->eqUser, 19 + 124, raw);         // CH1 band 0
        Write16(m->eqUser, 1183 + 128 + 60, raw);  // CH7 band 30
        DecodeEqUser(*m);
        const double q = m->eqQ[0][0];
        const int i = m->eqQIndex[0][0];
        REQUIRE(Q_TABLE[i] >= q);
        if (i > 0) REQUIRE(Q_TABLE[i - 1] < q);
        PackEqUser(*m);
        REQUIRE(Read16(m->eqUser, 19 + 124) == raw);
        REQUIRE(Read16(m->eqUser, 1183 + 128 + 60) == raw);
    }
    // the five table entries that a truncating pack would send one unit low
    for (double q : {0.29, 0.58, 1.15, 2.26, 4.06}) CHECK(QToRaw(q) == static_cast<int>(q * 100 + 0.5));
}

TEST_CASE("Older firmware without CH13-CH16 gets their defaults in both copies")
{
    struct Case { int type, date; bool gated; };
    // The gated cases are dates before 201007 on types other than 16CH. Bands 17, 3 and 30 and the
    // filter fields are sampled as the channel's default check.
    const Case cases[] = {
        {DEVICE_12CH, 201006, true}, {DEVICE_8CH, 190820, true}, {DEVICE_12CH, 201007, false},
        {DEVICE_16CH, 190820, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.date);
        auto m = MakeModel(c.type, c.date);
        std::vector<uint8_t> junk(EQ_USER_MAX);
        std::mt19937 rng(7);
        for (auto& b : junk) b = static_cast<uint8_t>(rng());
        Receive(*m, junk.data());
        DecodeEqUser(*m);

        // CH13 is the seventh long record: 1183 + 6 * 198 = 2371.
        const int ch13 = 1183 + 6 * 198;
        for (int ch = 12; ch < 16; ++ch) {
            CAPTURE(ch);
            const bool atDefaults = m->delay[ch].GetValue() == 0 && m->channelGain[ch] == 0 &&
                                    !(m->phaseMask & (1 << ch)) && m->eqFreq[ch][17] == 1000 &&
                                    m->eqGain[ch][3] == 150 && m->eqQ[ch][30] == 4.32 && m->eqQIndex[ch][30] == 87 &&
                                    m->hpfFreq[ch] == 20 && m->hpfSlope[ch] == 0 && m->lpfFreq[ch] == 20000 &&
                                    m->lpfType[ch] == 0 && m->lpfSlope[ch] == 0;
            CHECK(atDefaults == c.gated);
        }
        PackEqUser(*m);
        // the processor's byte 3 stays; nothing of those channels differs from the reference copy
        CHECK(std::equal(m->eqUser + ch13, m->eqUser + EQ_USER_MAX, m->eqUserSent + ch13) == c.gated);
        CHECK(m->eqUserSent[ch13 + 3] == junk[ch13 + 3]);
    }
}

TEST_CASE("Byte 3 of every CH7-CH16 record keeps what the processor sent")
{
    auto m = MakeModel();
    // Each CH7 to CH16 record gets a distinct byte 3, from 0xA0 to 0xA9, which the pack must leave
    // in place.
    for (int c = 0; c < 10; ++c) m->eqUser[1183 + 198 * c + 3] = static_cast<uint8_t>(0xA0 + c);
    PackEqUser(*m);
    for (int c = 0; c < 10; ++c) CHECK(m->eqUser[1183 + 198 * c + 3] == 0xA0 + c);
}

namespace {

// at is an absolute block offset, size is 1 or 2 bytes, and min and max are inclusive.
struct Field { int at, size, min, max, fallback; };

// Every range-checked field of EqUser with its range and what replaces a value
// outside it (fallback -1: the nearest limit).
std::vector<Field> RangedFields()
{
    // Master byte 18, clamped to 0 to 60.
    std::vector<Field> fields = {{18, 1, 0, 60, -1}};
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        // The layout gives absolute offsets of a channel's fields, so short and long records are
        // handled alike.
        const EqUserChannelLayout at = EqUserLayoutOf(c);
        for (int b = 0; b < BAND_COUNT; ++b) {
            fields.push_back({at.freq + 2 * b, 2, 20, 20000, -1});
            fields.push_back({at.gain + 2 * b, 2, 0, 300, 150});
            fields.push_back({at.q + 2 * b, 2, 10, 1000, -1});
        }
        fields.push_back({at.hpfType, 1, 0, 2, -1});
        fields.push_back({at.hpfFreq, 2, 20, 20000, -1});
        fields.push_back({at.hpfSlope, 1, 0, 8, -1});
        fields.push_back({at.lpfType, 1, 0, 2, -1});
        fields.push_back({at.lpfFreq, 2, 20, 20000, -1});
        fields.push_back({at.lpfSlope, 1, 0, 8, -1});
    }
    return fields;
}

}  // namespace

TEST_CASE("Decode then pack of a random block changes only the corrected fields")
{
    const std::vector<Field> fields = RangedFields();
    std::mt19937 rng(2026);
    for (int type : {DEVICE_6CH, DEVICE_8CH, DEVICE_12CH, DEVICE_10CH, DEVICE_16CH}) {
        for (int date : {190820, 201006, 211212}) {
            CAPTURE(type);
            CAPTURE(date);
            std::vector<uint8_t> block(EQ_USER_MAX);
            for (auto& b : block) b = static_cast<uint8_t>(rng());
            // half of the fields in range, so both paths are exercised
            for (const Field& f : fields) {
                if (rng() & 1) continue;
                // The value is drawn from min to max inclusive.
                const int v = f.min + static_cast<int>(rng() % static_cast<unsigned>(f.max - f.min + 1));
                if (f.size == 2) Write16(block.data(), f.at, v);
                else block[f.at] = static_cast<uint8_t>(v);
            }

            // Each correction is applied to the raw bytes: the fallback where one is given, else
            // the nearest limit. So 0xFFFF becomes 150 in a gain field and 20000 in a frequency
            // field.
            std::vector<uint8_t> expected = block;
            for (const Field& f : fields) {
                const int v = f.size == 2 ? Read16(block.data(), f.at) : block[f.at];
                if (v >= f.min && v <= f.max) continue;
                const int fixed = f.fallback >= 0 ? f.fallback : std::clamp(v, f.min, f.max);
                if (f.size == 2) Write16(expected.data(), f.at, fixed);
                else expected[f.at] = static_cast<uint8_t>(fixed);
            }
            for (int c = 0; c < CHANNEL_COUNT; ++c) {  // a level above 600 becomes 0; delay and phase stay
                const EqUserChannelLayout at = EqUserLayoutOf(c);
                // High nibble 0xF with low bits 0x7F gives 2047, which is cleared; high nibble 4
                // with 0x58 gives 600, which is kept.
                if ((((block[at.delayHigh] >> 4) << 7) | (block[at.level] & 0x7F)) <= 600) continue;
                expected[at.delayHigh] &= 0x0F;
                expected[at.level] &= 0x80;
            }

            auto m = MakeModel(type, date);
            Receive(*m, block.data());
            DecodeEqUser(*m);
            PackEqUser(*m);
            // This is the same gating rule as in the CH13 to CH16 test: before 201007 and not
            // 16CH.
            const bool gated = date < 201007 && type != DEVICE_16CH;
            const int ch13 = 1183 + 6 * 198;
            for (int i = 0; i < EQ_USER_MAX; ++i) {
                CAPTURE(i);
                if (gated && i >= ch13) {
                    REQUIRE(m->eqUser[i] == m->eqUserSent[i]);  // defaults, checked in detail above
                } else {
                    REQUIRE(m->eqUser[i] == expected[i]);
                    // Outside the gated range, the Sent copy keeps the block exactly as received.
                    REQUIRE(m->eqUserSent[i] == block[i]);
                }
            }
        }
    }
}

TEST_CASE("EqUser3 is requested after the first decode of a read-back only")
{
    auto m = MakeModel();
    // The first decode requests EqUser3 and sets eqUser3Requested, which suppresses the request on
    // later decodes until the flag is cleared; EqUser2 is requested on every decode.
    const auto first = DecodeEqUser(*m);
    CHECK(first.requestEqUser2);
    CHECK(first.requestEqUser3);
    CHECK(m->eqUser3Requested == 1);
    const auto second = DecodeEqUser(*m);
    CHECK(second.requestEqUser2);
    CHECK_FALSE(second.requestEqUser3);
    m->eqUser3Requested = 0;  // a new read-back starts
    CHECK(DecodeEqUser(*m).requestEqUser3);
}
