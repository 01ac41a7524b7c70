/*
 * Tests the EqUser2 and EqUser3 blocks. PackEqUser2 and PackEqUser3 write model fields into byte
 * arrays for the processor. DecodeEqUser2 and DecodeEqUser3 read a received block back into the
 * model and correct what the firmware cannot hold. A received block is stored both in the working
 * array and in the Sent reference, and the tests compare the two after a decode and a following
 * pack to see which bytes changed. Block length and the zeroed regions depend on device type and
 * firmware date, and the offset checks pin the byte layout.
 */
#include <doctest/doctest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "model/blocks.h"
#include "model/defaults.h"

using namespace kestra;

namespace {

// No reset is done here, so every other field starts at the Model's own initial value.
std::unique_ptr<Model> MakeModel(int type = DEVICE_16CH, int date = 211212)
{
    auto m = std::make_unique<Model>();
    m->deviceType = type;
    m->firmwareDate = date;
    return m;
}

// Mirrors a read-back by writing the block into both the working array and the Sent copy; the
// block must not be longer than either array.
void Receive2(Model& m, const std::vector<uint8_t>& block)
{
    std::copy(block.begin(), block.end(), m.eqUser2);
    std::copy(block.begin(), block.end(), m.eqUser2Sent);
}

std::vector<uint8_t> RandomBlock(std::mt19937& rng, int length)
{
    std::vector<uint8_t> block(length);
    // Keeps the low byte of each 32-bit output; the fixed seed gives the same block on every run.
    for (auto& b : block) b = static_cast<uint8_t>(rng());
    return block;
}

}  // namespace

TEST_CASE("EqUser2 length follows device type and firmware date")
{
    struct Case { int type, date, length; };
    // Per the cases, 12CH and 16CH devices from 190821 on get 405 bytes and the others get 341; at
    // 190820 the 8CH gets 178 and the rest get 242. 341 ends just after the bridge byte 340, and
    // 405 just after CH16 slot 19 at byte 404.
    const Case cases[] = {
        {DEVICE_8CH, 190820, 178},  {DEVICE_6CH, 190820, 242},  {DEVICE_16CH, 190820, 242},
        {DEVICE_12CH, 190821, 405}, {DEVICE_16CH, 201006, 405}, {DEVICE_6CH, 190821, 341},
        {DEVICE_8CH, 211212, 341},  {DEVICE_10CH, 201007, 341},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.date);
        CHECK(GetSavePara2End(*MakeModel(c.type, c.date)) == c.length);
    }
    // EqUser3 holds two words, then sixteen delay-group words at bytes 4 to 35.
    CHECK(SAVE_PARA_3_END == 36);
}

TEST_CASE("EqUser2 fields sit at their offsets and come back")
{
    auto m = MakeModel();
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        // Routing takes three bytes per channel, high byte first: CH1 packs as 00 BE EF, and
        // CH16's high byte is byte 45, holding 15.
        m->routing[c] = 0x01000000 | (c << 16) | 0xBEEF;  // bit 24 does not travel
        for (int s = 0; s < INPUT_COUNT; ++s) m->mixLevel[c][s] = (c + s) % 61;
        // 0x8000 >> c puts a distinct single bit in each group word, so group 0 packs as 80 00 and
        // group 15 as 00 01.
        m->linkGroups[c] = 0x8000 >> c;
    }
    m->overlayMask = 0xA55A;
    m->bridgeMode[0] = BRIDGE_BASIS_FIRST;
    m->bridgeMode[7] = BRIDGE_BASIS_FIRST;
    m->highMixOn = 1;
    m->highMixLevel = 12;
    // The pack does not write byte 49, so a value placed there beforehand must survive.
    m->eqUser2[49] = 0x5A;
    PackEqUser2(*m);

    const uint8_t* b = m->eqUser2;
    CHECK(b[0] == 0x00);
    CHECK(b[1] == 0xBE);
    CHECK(b[2] == 0xEF);
    CHECK(b[45] == 15);
    // 0x8C is the mix-in switch in bit 7 over level 12.
    CHECK(b[48] == 0x8C);
    CHECK(b[49] == 0x5A);
    // Slots 0 to 15 lie at 50 + 16 * channel + slot, so CH16 slot 15 is byte 305 holding 15 + 15 =
    // 30. Slots 16 to 19 lie at 341 + 4 * channel + slot - 16, so CH16 slot 19 is byte 404 holding
    // 34.
    CHECK(b[50] == 0);           // CH1 slot 0
    CHECK(b[305] == 30);         // CH16 slot 15
    CHECK(b[341] == 16);         // CH1 slot 16
    CHECK(b[404] == 34);         // CH16 slot 19
    // Link groups are sixteen high-byte-first words from 306 to 337, and the overlay mask follows
    // at 338.
    CHECK(b[306] == 0x80);       // group 0
    CHECK(b[307] == 0x00);
    CHECK(b[336] == 0x00);       // group 15
    CHECK(b[337] == 0x01);
    CHECK(b[338] == 0xA5);
    CHECK(b[339] == 0x5A);
    // Byte 340 keeps bridge i in bit i: bridges 0 and 7 give 0x81.
    CHECK(b[340] == 0x81);

    auto fresh = MakeModel();
    Receive2(*fresh, std::vector<uint8_t>(b, b + EQ_USER2_MAX));
    const auto result = DecodeEqUser2(*fresh);
    // Each routing word differs from the fresh model's, so all sixteen change bits are set.
    CHECK(result.routingChanged == 0xFFFF);
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        CHECK(fresh->routing[c] == ((c << 16) | 0xBEEF));
        CHECK(fresh->linkGroups[c] == 0x8000 >> c);
        for (int s = 0; s < INPUT_COUNT; ++s) CHECK(fresh->mixLevel[c][s] == (c + s) % 61);
    }
    CHECK(fresh->overlayMask == 0xA55A);
    CHECK(fresh->bridgeMode[0] == BRIDGE_BASIS_FIRST);
    CHECK(fresh->bridgeMode[1] == BRIDGE_OFF);
    CHECK(fresh->bridgeMode[7] == BRIDGE_BASIS_FIRST);
    CHECK(fresh->highMixOn == 1);
    CHECK(fresh->highMixLevel == 12);
    CHECK(result.highMixOnChanged);
    CHECK(result.armSyncTimer);
}

TEST_CASE("A routing word that the decode finds unchanged is not reported")
{
    auto m = MakeModel();
    m->routing[3] = 0x01000005;  // bit 24 set in the model
    m->routing[4] = 0x000007;
    PackEqUser2(*m);
    const auto result = DecodeEqUser2(*m);
    // CH4's word packs whole and decodes unchanged, so it is not reported. CH3 loses bit 24 in
    // transit, so 0x01000005 ^ 0x00000005 is flipped.
    CHECK(result.routingChanged == (1 << 3));  // the received word lacks bit 24
    CHECK(result.routingFlipped[3] == 0x01000000u);  // only that cell is repainted
    CHECK(result.routingFlipped[4] == 0);
    CHECK(m->routing[3] == 5);
    // The first decode stored the received words, so a second decode of the same block finds no
    // difference.
    CHECK(DecodeEqUser2(*m).routingChanged == 0);
}

TEST_CASE("Byte 48 always carries the mix-in switch and a level within 0 to 60")
{
    struct Case { uint8_t received; uint8_t on; int level; uint8_t repacked; };
    // Bit 7 passes as the switch and the low seven bits are clamped to 60. For example, 0x7F gives
    // level 127, clamped to 60 and repacked as 0x3C; 0xBD gives switch on and level 61, repacked
    // as 0xBC.
    const Case cases[] = {
        {0x8C, 1, 12, 0x8C}, {0x0C, 0, 12, 0x0C}, {0x3C, 0, 60, 0x3C},
        {0x7F, 0, 60, 0x3C}, {0xFF, 1, 60, 0xBC}, {0xBD, 1, 60, 0xBC},
    };
    for (const Case& c : cases) {
        CAPTURE(int(c.received));
        auto m = MakeModel();
        // The pack first fills the block from the model; then byte 48 alone is overwritten in both
        // copies.
        PackEqUser2(*m);
        m->eqUser2[48] = m->eqUser2Sent[48] = c.received;
        DecodeEqUser2(*m);
        CHECK(m->highMixOn == c.on);
        CHECK(m->highMixLevel == c.level);
        PackEqUser2(*m);
        CHECK(m->eqUser2[48] == c.repacked);
    }

    // switching the mix-in off reaches the processor whatever level the model holds
    auto m = MakeModel();
    m->eqUser2[48] = 0xFF;
    m->highMixOn = 0;
    // Even a negative or oversized model level packs with bit 7 clear and low bits no higher than
    // 60.
    for (int level : {61, 127, 1000, -5}) {
        m->highMixLevel = level;
        PackEqUser2(*m);
        CHECK((m->eqUser2[48] & 0x80) == 0);
        CHECK((m->eqUser2[48] & 0x7F) <= 60);
    }
}

TEST_CASE("Older firmware zeroes the features it lacks in the model and in both copies")
{
    struct Case { int type, date; bool highSlotsZeroed, linksZeroed; };
    // Per the cases, slots 16 to 19 are zeroed for dates before 201007 unless the device is 16CH.
    // Bytes 306 to 340 are zeroed for dates up to 190820 on every type.
    const Case cases[] = {
        {DEVICE_12CH, 201006, true, false}, {DEVICE_16CH, 201006, false, false},
        {DEVICE_12CH, 201007, false, false}, {DEVICE_6CH, 190820, true, true},
        {DEVICE_16CH, 190820, false, true},  {DEVICE_8CH, 190821, true, false},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        CAPTURE(c.type);
        CAPTURE(c.date);
        auto m = MakeModel(c.type, c.date);
        std::vector<uint8_t> block = RandomBlock(rng, EQ_USER2_MAX);
        // Distinct fill values for the slot region and the link region show which of the two
        // regions a case zeroed.
        std::fill(block.begin() + 341, block.end(), 0x11);
        std::fill(block.begin() + 306, block.begin() + 341, 0x22);
        Receive2(*m, block);
        DecodeEqUser2(*m);

        for (const uint8_t* copy : {m->eqUser2, m->eqUser2Sent}) {
            CHECK(std::all_of(copy + 341, copy + 405, [&](uint8_t v) { return v == (c.highSlotsZeroed ? 0 : 0x11); }));
            CHECK(std::all_of(copy + 306, copy + 341, [&](uint8_t v) { return v == (c.linksZeroed ? 0 : 0x22); }));
        }
        CHECK(m->mixLevel[15][19] == (c.highSlotsZeroed ? 0 : 0x11));
        // A region filled with 0x22 decodes as the word 0x2222 and as a bridge byte 0x22, and that
        // bridge byte sets bridge 1.
        CHECK(m->linkGroups[9] == (c.linksZeroed ? 0 : 0x2222));
        CHECK(m->overlayMask == (c.linksZeroed ? 0 : 0x2222));
        CHECK(m->bridgeMode[1] == (c.linksZeroed ? BRIDGE_OFF : BRIDGE_BASIS_FIRST));
        CHECK(m->mixLevel[15][15] == block[305]);  // slots 0-15 are never zeroed
    }
}

TEST_CASE("Decode then pack of a random EqUser2 changes only the corrections")
{
    std::mt19937 rng(405);
    for (int type : {DEVICE_6CH, DEVICE_8CH, DEVICE_12CH, DEVICE_10CH, DEVICE_16CH}) {
        for (int date : {190820, 201006, 211212}) {
            CAPTURE(type);
            CAPTURE(date);
            const std::vector<uint8_t> block = RandomBlock(rng, EQ_USER2_MAX);
            auto m = MakeModel(type, date);
            Receive2(*m, block);
            DecodeEqUser2(*m);
            // After the decode the Sent copy holds any zeroing, so it is the reference for the
            // pack.
            const std::vector<uint8_t> afterDecode(m->eqUser2Sent, m->eqUser2Sent + EQ_USER2_MAX);
            PackEqUser2(*m);
            for (int i = 0; i < EQ_USER2_MAX; ++i) {
                CAPTURE(i);
                if (i == 48) {
                    // Only byte 48 may differ: its level is clamped to 60 while bit 7 passes
                    // unchanged.
                    const int level = std::min(block[48] & 0x7F, 60);
                    REQUIRE(m->eqUser2[48] == ((block[48] & 0x80) | level));
                } else {
                    REQUIRE(m->eqUser2[i] == afterDecode[i]);  // zeroing, if any, is in both copies
                }
            }
            // The decode leaves byte 49 as received.
            CHECK(afterDecode[49] == block[49]);
        }
    }
}

TEST_CASE("EqUser3 words travel high byte first and the decode marks the block valid")
{
    auto m = MakeModel();
    m->eqUser3Reserved = 0xCAFE;
    m->subSetupMask = 0x000F;
    // Each word gets the same bit in both bytes, so group 15 becomes 0x8080.
    for (int g = 0; g < CHANNEL_COUNT; ++g) m->delayGroups[g] = static_cast<uint16_t>(0x0101 << (g % 8));
    PackEqUser3(*m);
    // Words go high byte first: reserved at 0 and 1, sub setup mask at 2 and 3, and group g at 4 +
    // 2g.
    CHECK(m->eqUser3[0] == 0xCA);
    CHECK(m->eqUser3[1] == 0xFE);
    CHECK(m->eqUser3[3] == 0x0F);
    CHECK(m->eqUser3[34] == 0x80);  // group 15
    CHECK(m->eqUser3[35] == 0x80);

    auto fresh = MakeModel();
    std::copy_n(m->eqUser3, EQ_USER3_LEN, fresh->eqUser3);
    fresh->subSetupMask = 0x00FF;  // an edit before the first read-back is overwritten
    const auto result = DecodeEqUser3(*fresh);
    CHECK(result.redrawDelayUnitButtons);
    CHECK(fresh->eqUser3Valid == 1);
    CHECK(fresh->eqUser3Reserved == 0xCAFE);
    CHECK(fresh->subSetupMask == 0x000F);
    for (int g = 0; g < CHANNEL_COUNT; ++g) CHECK(fresh->delayGroups[g] == 0x0101 << (g % 8));
    // Repacking the decoded model must reproduce the original bytes exactly.
    PackEqUser3(*fresh);
    CHECK(std::equal(fresh->eqUser3, fresh->eqUser3 + EQ_USER3_LEN, m->eqUser3));
}
