/*
 * Feeds replies into the link through ReplyTcp and ReplyHid and checks what they change in the
 * model, the link and the recorded events. It covers identification, chunked read-back of the
 * three parameter blocks, names, all-presets backup and restore, file reading, UTF-8 conversion
 * and the firmware update exchange. Chunk, Named, BackupBlock, FileText, Utf16File and Image build
 * the payloads and files. Read-back takes chunks only after a request and closes on the first
 * complete decode. A restore sends one block per acknowledgement. Firmware blocks go out on
 * request, then the checksum.
 */
#include <doctest/doctest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "link/all_presets.h"
#include "link/file_bytes.h"
#include "link/identify.h"
#include "model/blocks.h"
#include "temp_path.h"
#include "unit/link_test_util.h"

using namespace kestra;
using namespace kestra::test;

namespace {

// Builds a chunk reply: the code, the chunk index as one byte, then bytes copies of fill.
// Chunk(0x04, 74, 3, 0xEE) is 04 4A EE EE EE.
Bytes Chunk(uint8_t code, int index, size_t bytes, uint8_t fill) {
    Bytes p{code, static_cast<uint8_t>(index)};
    p.resize(2 + bytes, fill);
    return p;
}

// Builds a name reply: the code, the index, then the name padded with zeros or cut to a 20-byte
// field, 22 bytes in all.
Bytes Named(uint8_t code, int index, const std::string& name) {
    Bytes p{code, static_cast<uint8_t>(index)};
    p.insert(p.end(), name.begin(), name.end());
    p.resize(22, 0);
    return p;
}

// Builds a 35-byte backup block reply: 0x11, the block index low byte then high byte, and 32
// values base + k that wrap at 256.
Bytes BackupBlock(int index, uint8_t base) {
    Bytes p{0x11, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
    for (int k = 0; k < 32; ++k) p.push_back(static_cast<uint8_t>(base + k));
    return p;
}

}  // namespace

TEST_CASE("identification of the six device kinds from the version text") {
    struct Case {
        char model, variantB;
        const char* date;
        int type, variant, modelB, firmwareDate, maxDelay;
        const char* name;
    };
    // IdentifyDevice returns the parsed firmware date and fills in type, variants and maxDelay.
    // The date is read as digits after leading blanks and stops at the first non-digit, so "
    // 2010x" gives 2010 and "abcdef" gives 0.
    const Case cases[] = {
        {'6', '_', "220905", DEVICE_6CH, 0, 0, 220905, 600, "Sivane"},   // type 0 never gets 850
        {'8', '_', "190821", DEVICE_8CH, 0, 0, 190821, 600, "Pellam"},
        {'7', 'B', "220905", DEVICE_8CH, 1, 1, 220905, 850, "Quenta"},
        {'Z', '_', "201007", DEVICE_12CH, 0, 0, 201007, 850, "Wexal"},
        {'A', 'B', "220905", DEVICE_10CH, 0, 1, 220905, 850, "Tolvar"},
        {'G', '_', "201006", DEVICE_16CH, 0, 0, 201006, 600, "Vantri"},
        {'G', 'B', " 2010x", DEVICE_16CH, 0, 1, 2010, 600, "Ubrin"},     // blanks skipped, stops at a non-digit
        {'8', 'B', "abcdef", DEVICE_8CH, 0, 1, 0, 600, "Orvid"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.model);
        CAPTURE(c.date);
        Model m;
        const auto info = ParseDeviceInfo(DeviceInfoReply(c.model, c.date, c.variantB));
        REQUIRE(info);
        CHECK(IdentifyDevice(info->version, m) == c.firmwareDate);
        CHECK(m.deviceType == c.type);
        CHECK(m.deviceVariant == c.variant);
        CHECK(m.modelVariantB == c.modelB);
        CHECK(m.firmwareDate == c.firmwareDate);
        CHECK(m.maxDelay == c.maxDelay);
        CHECK(std::string(ModelName(m.deviceType, m.deviceVariant, m.modelVariantB)) == c.name);
    }
}

// Only the first device information reply of a connection raises the event and identifies the
// device, and it clears eqUser3Valid and subSetupMask. Later replies still refresh input source,
// preset slot, save mode, and the power and detect settings when the reply is long enough to hold
// them.
TEST_CASE("device information: first of a connection identifies, later ones refresh") {
    LinkFixture f;
    f.model.eqUser3Valid = 1;
    f.model.subSetupMask = 0x3;
    ReplyHid(f.link, DeviceInfoReply('G', "220905", '_', 2, 3));
    CHECK(f.events.deviceInfo == 1);
    CHECK(f.link.deviceInfoReceived == 1);
    CHECK(f.model.deviceType == DEVICE_16CH);
    CHECK(f.model.inputSource == 2);
    CHECK(f.link.presetSlot == 3);
    CHECK(f.model.powerSettings == 0x3D03);
    CHECK(f.model.signalDetect == 5);
    CHECK(f.model.eqUser3Valid == 0);  // group settings wait for the device's EqUser3
    CHECK(f.model.subSetupMask == 0);
    CHECK(std::string(f.link.DeviceVersion().data()) == "KSG__1220905_0");

    Bytes second = DeviceInfoReply('6', "190101", '_', 4, 9, false);
    second[2] = 8;  // save mode 8 reads as 0
    // Slot 9 is past the last slot and is stored as 0, as 7 and 255 are below.
    ReplyTcp(f.link, second);
    CHECK(f.events.deviceInfo == 1);
    CHECK(f.model.deviceType == DEVICE_16CH);  // not identified again
    CHECK(f.model.inputSource == 4);
    CHECK(f.link.presetSlot == 0);
    CHECK(f.link.saveMode == 0);
    CHECK(f.model.powerSettings == 0);  // a 20-byte reply has no power fields
    CHECK(f.model.signalDetect == 0);

    Bytes otherSub = DeviceInfoReply('6', "190101", '_', 7);
    // With its second byte changed to 3, the reply no longer updates the input source, which stays
    // 4.
    otherSub[1] = 3;
    ReplyTcp(f.link, otherSub);
    CHECK(f.model.inputSource == 4);

    // Slots are 0 to 6: a 7 would address a preset that does not exist.
    for (auto [slot, expect] : {std::pair{6, 6}, {7, 0}, {6, 6}, {255, 0}}) {
        // A 6 between the bad values shows that a valid slot is taken again after a refused one.
        ReplyTcp(f.link, DeviceInfoReply('6', "190101", '_', 4, static_cast<uint8_t>(slot)));
        CHECK(f.link.presetSlot == expect);
    }
}

// Every chunk writes both eqUser and eqUserSent. 2371 = 74 * 32 + 3, so chunks 0 to 73 carry 32
// bytes and chunk 74 carries 3. The block completes only when every index has arrived since the
// last request.
TEST_CASE("EqUser read-back: both copies, progress, complete only with every chunk") {
    LinkFixture f;  // 6 outputs: 2371 bytes, 75 chunks, the last of 3 bytes
    REQUIRE(GetEqUserParaNum(f.model) == 2371);
    f.link.RequestEqUser(0);
    SUBCASE("in order") {
        f.link.readbackTick = 7;
        ReplyTcp(f.link, Chunk(0x04, 0, 32, 0x11));
        // Progress runs from 0 to 1000: one of the 75 chunks shows 13, and all of them show 1000.
        CHECK(f.link.progress == 13);
        CHECK(f.link.readbackTick == 0);
        for (int i = 1; i < 74; ++i) ReplyTcp(f.link, Chunk(0x04, i, 32, static_cast<uint8_t>(i)));
        CHECK(f.events.blocks.empty());
        ReplyTcp(f.link, Chunk(0x04, 74, 3, 0xEE));
        CHECK(f.events.blocks == std::vector{ParamBlock::EqUser});
        CHECK(f.link.progress == 1000);
        CHECK(f.model.eqUser[0] == 0x11);
        CHECK(f.model.eqUserSent[31] == 0x11);
        CHECK(f.model.eqUser[73 * 32] == 73);
        CHECK(f.model.eqUser[2370] == 0xEE);
        CHECK(f.model.eqUserSent[2370] == 0xEE);
        CHECK(f.model.eqUser[2371] == 0);  // nothing past the block length
    }
    SUBCASE("a lost chunk keeps the block open until the retry brings it") {
        // Chunk 10 is withheld, so 74 of 75 arrive; the block stays open and progress stays below
        // 1000 until chunk 10 comes.
        for (int i = 0; i < 75; ++i)
            if (i != 10) ReplyTcp(f.link, Chunk(0x04, i, i == 74 ? 3 : 32, 0x22));
        CHECK(f.events.blocks.empty());
        CHECK(f.link.progress < 1000);
        ReplyTcp(f.link, Chunk(0x04, 10, 32, 0x22));
        CHECK(f.events.blocks.size() == 1);
        CHECK(f.link.progress == 1000);
    }
    SUBCASE("a new request starts counting afresh") {
        for (int i = 0; i < 74; ++i) ReplyTcp(f.link, Chunk(0x04, i, 32, 0x22));
        // A second request forgets the 74 chunks already counted, so the final chunk alone cannot
        // complete the block.
        f.link.RequestEqUser(0);
        ReplyTcp(f.link, Chunk(0x04, 74, 3, 0x22));
        CHECK(f.events.blocks.empty());
    }
    SUBCASE("chunk index past the block stores nothing but feeds the watchdog") {
        f.link.readbackTick = 5;
        // Index 75 is past chunks 0 to 74. It is not stored, not even in the last chunk's place at
        // 74 * 32, yet it still resets readbackTick.
        ReplyTcp(f.link, Chunk(0x04, 75, 32, 0x33));
        CHECK(f.link.readbackTick == 0);
        CHECK(f.model.eqUser[74 * 32] == 0);
        CHECK(f.events.blocks.empty());
    }
}

TEST_CASE("a decoded block takes no more chunks until it is asked for again") {
    // The answer to a retry that the first answer overtook arrives after the
    // block was decoded and edited: it must not bring the old values back.
    struct Case {
        const char* name;
        ParamBlock block;
        std::function<void(LinkFixture&)> request;
        std::function<void(LinkFixture&, uint8_t)> answer;
        std::function<uint8_t(LinkFixture&)> first;
    };
    const Case cases[] = {
        {"EqUser", ParamBlock::EqUser, [](LinkFixture& f) { f.link.RequestEqUser(0); },
         [](LinkFixture& f, uint8_t v) {
             for (int i = 0; i < 75; ++i) ReplyTcp(f.link, Chunk(0x04, i, i == 74 ? 3 : 32, v));
         },
         [](LinkFixture& f) { return f.model.eqUserSent[0]; }},
        {"EqUser2", ParamBlock::EqUser2, [](LinkFixture& f) { f.link.RequestEqUser2(); },
         [](LinkFixture& f, uint8_t v) {
             for (int i = 0; i < 7; ++i) ReplyHid(f.link, Chunk(0x0E, i, i == 6 ? 5 : 56, v));
         },
         [](LinkFixture& f) { return f.model.eqUser2Sent[0]; }},
        {"EqUser3", ParamBlock::EqUser3, [](LinkFixture& f) { f.link.RequestEqUser3(); },
         [](LinkFixture& f, uint8_t v) { ReplyTcp(f.link, Chunk(0x13, 0, 36, v)); },
         [](LinkFixture& f) { return f.model.eqUser3Sent[0]; }},
    };
    // For each block, an unasked answer is ignored. Two requests and one answer decode once. A
    // late answer then changes neither the data, nor the tick, nor the progress. A new request
    // accepts a new answer.
    for (const auto& c : cases) {
        CAPTURE(c.name);
        LinkFixture f;
        c.answer(f, 0x11);  // unasked
        CHECK(f.events.blocks.empty());
        CHECK(c.first(f) == 0);

        c.request(f);
        c.request(f);  // the watchdog's retry
        CHECK(f.link.Awaiting(c.block));
        c.answer(f, 0x22);
        CHECK(f.events.blocks == std::vector{c.block});
        CHECK_FALSE(f.link.Awaiting(c.block));
        // A non-zero tick shows whether the late answer touches the watchdog; it must stay 4.
        f.link.BlockTick(c.block) = 4;
        c.answer(f, 0x33);  // the retry's answer, late
        CHECK(f.events.blocks.size() == 1);
        CHECK(c.first(f) == 0x22);
        CHECK(f.link.BlockTick(c.block) == 4);
        // Only EqUser moves progress, which it left at 1000; the other two blocks leave it at 0.
        CHECK(f.link.progress == (c.block == ParamBlock::EqUser ? 1000u : 0u));

        c.request(f);
        c.answer(f, 0x44);
        CHECK(f.events.blocks.size() == 2);
        CHECK(c.first(f) == 0x44);
    }
}

TEST_CASE("EqUser2 and EqUser3 replies") {
    LinkFixture f;  // 6 outputs from 190821: EqUser2 is 341 bytes, 7 chunks, the last of 5
    // 341 = 6 * 56 + 5: six chunks of 56 bytes and a seventh of 5.
    REQUIRE(GetSavePara2End(f.model) == 341);
    f.link.RequestEqUser2();
    f.link.RequestEqUser3();
    // Chunk i is filled with 0x40 + i, so byte 336, the first of chunk 6, holds 0x46.
    for (int i = 0; i < 7; ++i) ReplyHid(f.link, Chunk(0x0E, i, i == 6 ? 5 : 56, static_cast<uint8_t>(0x40 + i)));
    CHECK(f.events.blocks == std::vector{ParamBlock::EqUser2});
    CHECK(f.model.eqUser2[336] == 0x46);
    CHECK(f.model.eqUser2Sent[340] == 0x46);
    CHECK(f.model.eqUser2[341] == 0);
    CHECK(f.link.progress == 0);  // only EqUser drives the progress

    ReplyHid(f.link, Chunk(0x13, 1, 36, 0x55));  // chunk index must be 0
    CHECK(f.events.blocks.size() == 1);
    ReplyHid(f.link, Chunk(0x13, 0, 36, 0x55));
    CHECK(f.events.blocks.back() == ParamBlock::EqUser3);
    CHECK(f.model.eqUser3[35] == 0x55);
    CHECK(f.model.eqUser3Sent[0] == 0x55);
}

TEST_CASE("replies of the wrong length are dropped before anything is stored") {
    struct Case {
        const char* name;
        Bytes payload;
    };
    Bytes infoShort = DeviceInfoReply('A', "220905", '_', 1, 0, false);
    infoShort.pop_back();
    Bytes nameShort = Named(0x0D, 6, "Jazz");
    nameShort.pop_back();
    Bytes backupShort = BackupBlock(0, 1);
    backupShort.pop_back();
    const Case cases[] = {
        {"device info of 19 bytes", infoShort},
        {"last EqUser chunk short of its 3 bytes", Chunk(0x04, 74, 2, 0x77)},
        {"EqUser2 chunk short", Chunk(0x0E, 0, 55, 0x77)},
        {"EqUser3 of 35 bytes", Chunk(0x13, 0, 35, 0x77)},
        {"preset name of 21 bytes", nameShort},
        {"backup block of 34 bytes", backupShort},
        {"restore ack of 2 bytes", Bytes{0x12, 0x00}},
        {"firmware request of 2 bytes", Bytes{0xFF, 0xFF}},
    };
    // Each short reply goes in over both links after all three blocks were requested and the send
    // ring drained. Every field it could touch, and both send paths, must stay as they were.
    for (const auto& c : cases) {
        CAPTURE(c.name);
        LinkFixture f;
        f.link.RequestEqUser(0);
        f.link.RequestEqUser2();
        f.link.RequestEqUser3();
        DrainSerial(f.link);
        // A non-zero tick shows whether a dropped chunk still counts for the watchdog.
        f.link.readbackTick = 9;
        ReplyTcp(f.link, c.payload);
        ReplyHid(f.link, c.payload);
        CHECK(f.link.deviceInfoReceived == 0);
        CHECK(f.link.readbackTick == 9);
        CHECK(f.model.eqUser[0] == 0);
        // 2368 = 74 * 32, where the short last chunk would have been written.
        CHECK(f.model.eqUser[2368] == 0);
        CHECK(f.model.eqUser2[0] == 0);
        CHECK(f.model.eqUser3[0] == 0);
        CHECK(f.link.ChannelNameAnsi(1).empty());
        CHECK(f.link.presetNamesReceived == 0);
        CHECK(f.link.allPresetsReadBlock == 0);
        CHECK(f.link.allPresetsWriteBlock == 0);
        CHECK(f.events.blocks.empty());
        CHECK(f.events.channelNames.empty());
        CHECK(DrainSerial(f.link).empty());
        CHECK(DrainHid(f.link).empty());
    }
}

TEST_CASE("padded replies are read at their fixed offsets; one byte short of the fields, they are dropped") {
    // Each reply as the processor may pad it: one byte more, and up to the
    // longest payload a frame carries. Without its last field byte it is dropped.
    struct Case {
        const char* name;
        Bytes payload;
        std::function<bool(LinkFixture&)> used;
    };
    // Acknowledges block 0x0104, low byte first, so the next write block becomes 0x0105.
    Bytes restoreAck{0x12, 0x04, 0x01};
    const Case cases[] = {
        {"EqUser3", Chunk(0x13, 0, 36, 0x55),
         [](LinkFixture& f) { return f.events.blocks == std::vector{ParamBlock::EqUser3} && f.model.eqUser3[35] == 0x55; }},
        {"preset name of slot 6", Named(0x0D, 6, "Jazz"),
         [](LinkFixture& f) { return f.link.presetNamesReceived == 1 && f.link.PresetName(6)[3] == 'z'; }},
        {"channel name", Named(0x0F, 1, "Door"), [](LinkFixture& f) { return f.link.ChannelName(1) == "Door"; }},
        {"backup block", BackupBlock(0, 1), [](LinkFixture& f) { return f.link.allPresetsReadBlock == 1; }},
        {"restore acknowledgement", restoreAck, [](LinkFixture& f) { return f.link.allPresetsWriteBlock == 0x105; }},
        {"EqUser chunk", Chunk(0x04, 0, 32, 0x66),
         [](LinkFixture& f) { return f.model.eqUserSent[31] == 0x66 && f.model.eqUserSent[32] == 0 && f.link.progress == 13; }},
        {"EqUser2 chunk", Chunk(0x0E, 0, 56, 0x44),
         [](LinkFixture& f) { return f.model.eqUser2Sent[55] == 0x44 && f.model.eqUser2Sent[56] == 0; }},
    };
    for (const auto& c : cases) {
        // Each reply is tried at four lengths: one byte short, exact, one byte over, and 62. The
        // padding is 0xEE, so a reader that used it would store 0xEE where the checks expect zeros
        // or the reply's own values.
        for (size_t length : {c.payload.size() - 1, c.payload.size(), c.payload.size() + 1, size_t{62}}) {
            for (bool usb : {false, true}) {
                CAPTURE(c.name);
                CAPTURE(length);
                CAPTURE(usb);
                LinkFixture f;
                f.link.RequestEqUser(0);
                f.link.RequestEqUser2();
                f.link.RequestEqUser3();
                DrainSerial(f.link);
                Bytes p = c.payload;
                p.resize(length, 0xEE);
                if (usb) ReplyHid(f.link, p); else ReplyTcp(f.link, p);
                // Only the length one byte short may be refused.
                CHECK(c.used(f) == (length >= c.payload.size()));
            }
        }
    }
}

TEST_CASE("a USB report with a bad sum or length is skipped, the ring moves on") {
    LinkFixture f;
    HidReport r{};
    EncodeHidReport(Named(0x0F, 2, "Sub"), r);
    // The report holds the id, the length, 22 payload bytes and the sum, so index 2 + 22 is the
    // sum byte; flipping its low bit makes the sum disagree.
    r[2 + 22] ^= 1;
    f.link.ReceiveHidReport(r);
    // An all-zero report has length 0 and is skipped as well.
    HidReport zero{};
    f.link.ReceiveHidReport(zero);
    ReplyHid(f.link, Named(0x0F, 3, "Tweeter"));
    // Only channel 3 from the valid report is reported, and the receive ring is left empty.
    CHECK(f.events.channelNames == std::vector{3});
    CHECK(f.link.hidRx.Empty());
}

TEST_CASE("names, save confirmation and delete acknowledgement") {
    LinkFixture f;
    ReplyTcp(f.link, Named(0x0F, 2, "Sub"));
    CHECK(f.link.ChannelName(2) == "Sub");
    // An empty name falls back to CH plus the one-based index: CH3 for index 2.
    ReplyTcp(f.link, Named(0x0F, 2, ""));
    CHECK(f.link.ChannelName(2) == "CH3");
    ReplyTcp(f.link, Named(0x0F, 15, "Twelve chars twenty!"));  // all 20 bytes used
    CHECK(f.link.ChannelName(15) == "Twelve chars twenty!");
    // Index 16 is out of range and gives neither a name nor an event, so the events read 2, 2 and
    // 15.
    ReplyTcp(f.link, Named(0x0F, 16, "Nope"));
    CHECK(f.events.channelNames == std::vector{2, 2, 15});

    ReplyTcp(f.link, Named(0x0D, 5, "Rock"));
    // presetNamesReceived is set only when slot 6, the last, arrives; slot 5 alone leaves it at 0.
    CHECK(f.link.presetNamesReceived == 0);
    ReplyTcp(f.link, Named(0x0D, 6, "Jazz"));
    CHECK(f.link.presetNamesReceived == 1);
    CHECK(f.link.PresetName(5)[0] == 'R');
    ReplyTcp(f.link, Named(0x0D, 7, "Bad"));  // no slot 7

    // A bare 0x0A raises presetSaved, and a bare 0x10 sets presetDeleteAck.
    ReplyTcp(f.link, Bytes{0x0A});
    CHECK(f.events.presetSaved == 1);
    ReplyTcp(f.link, Bytes{0x10});
    CHECK(f.link.presetDeleteAck == 1);
    ReplyTcp(f.link, Bytes{0x63, 0x01});  // unknown code: ignored
}

// 21698 = 678 * 32 values + 2 header lines.
TEST_CASE("backup: blocks by index, text on completion, gaps fail loudly") {
    LinkFixture f;
    f.model.firmwareDate = 201006;  // 678 blocks, 21698 lines
    SUBCASE("complete") {
        f.link.SendBackupRequest();
        for (int b = 0; b < 678; ++b) ReplyTcp(f.link, BackupBlock(b, static_cast<uint8_t>(b)));
        CHECK(f.link.allPresetsReadBlock == 678);
        const auto text = f.link.TakeAllPresetsText();
        REQUIRE(text);
        // The text opens with 2 and the line count, then each value on its own CRLF line; block 0
        // with base 0 begins 0, 1.
        CHECK(text->rfind("2\r\n21698\r\n0\r\n1\r\n", 0) == 0);
        size_t lines = 0;
        for (size_t pos = 0; (pos = text->find("\r\n", pos)) != std::string::npos; pos += 2) ++lines;
        CHECK(lines == 21698);
        CHECK(text->ends_with("195\r\n196\r\n"));  // block 677: (677 & 0xFF) + 31 = 196
        CHECK(f.events.messages.empty());
        // The file written from it restores its last block.
        const auto last = ReadAllPresetsBlock(AllPresetsFileBytes(*text), 677);
        REQUIRE(last);
        CHECK((*last)[31] == 196);
        // The file is the text in UTF-16, two bytes per character, plus a two-byte NUL.
        CHECK(AllPresetsFileBytes(*text).size() == 2 * text->size() + 2);
    }
    SUBCASE("a missing block fails the backup instead of shifting the file") {
        for (int b = 0; b < 678; ++b)
            if (b != 300) ReplyTcp(f.link, BackupBlock(b, 0));
        CHECK(f.events.messages == std::vector{LinkMessage::BackupIncomplete});
        CHECK_FALSE(f.link.TakeAllPresetsText());
    }
    SUBCASE("a block past the device's total fails it") {
        ReplyTcp(f.link, BackupBlock(0, 0));
        // Block 700 is beyond the 678 blocks, so the collection fails.
        ReplyTcp(f.link, BackupBlock(700, 0));
        CHECK(f.events.messages == std::vector{LinkMessage::BackupIncomplete});
        CHECK_FALSE(f.link.TakeAllPresetsText());
    }
    SUBCASE("block 0 starts over and discards an earlier collection") {
        // After 600 blocks with base 9 comes a full run with base 1; the text begins with 1, block
        // 0's value from the second run.
        for (int b = 0; b < 600; ++b) ReplyTcp(f.link, BackupBlock(b, 9));
        for (int b = 0; b < 678; ++b) ReplyTcp(f.link, BackupBlock(b, 1));
        const auto text = f.link.TakeAllPresetsText();
        REQUIRE(text);
        CHECK(text->rfind("2\r\n21698\r\n1\r\n", 0) == 0);
    }
}

namespace {

// Encodes text as an all-presets file; with nul false, the final two-byte NUL is cut off.
Bytes Utf16File(const std::string& text, bool nul = true) {
    Bytes out = AllPresetsFileBytes(text);
    if (!nul) out.resize(out.size() - 2);
    return out;
}

// Builds a version-2 file text of blocks * 32 values, each (i * 5) & 0xFF. badLine counts from the
// first header line, so badLine 2 replaces value 0 and badLine 5 replaces value 3.
std::string FileText(int blocks, int badLine = -1, const std::string& bad = "") {
    std::string t = "2\r\n" + std::to_string(AllPresetsLineCount(blocks)) + "\r\n";
    for (int i = 0; i < blocks * 32; ++i)
        t += (i + 2 == badLine ? bad : std::to_string((i * 5) & 0xFF)) + "\r\n";
    return t;
}

// Writes the bytes to a unique temporary path and removes the file when the object goes out of
// scope.
struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const Bytes& bytes, const char* name) {
        path = test::UniqueTempPath(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::filesystem::remove(path); }
};

}  // namespace

TEST_CASE("reading an all-presets file") {
    struct Case {
        const char* name;
        Bytes file;
        unsigned block;
        int firstValue;  // -1: block refused
    };
    // Block 1 opens with value 32, and 32 * 5 = 160. A value of 256 or -1, a line without a
    // number, or a 50-character line makes a block unreadable; the 256 in block 0 also stops block
    // 1 being read. Leading blanks, a plus sign and trailing text are accepted, so " +7xyz" reads
    // as 7. Cutting the text to 40 characters leaves too few values for block 0.
    const Case cases[] = {
        {"block 0", Utf16File(FileText(2)), 0, 0},
        {"block 1", Utf16File(FileText(2)), 1, (32 * 5) & 0xFF},
        {"past the last block", Utf16File(FileText(2)), 2, -1},
        {"no final NUL", Utf16File(FileText(2), false), 1, (32 * 5) & 0xFF},
        {"blanks, sign and trailing text", Utf16File(FileText(1, 2, " +7xyz")), 0, 7},
        {"256 in an earlier block refuses later ones", Utf16File(FileText(2, 5, "256")), 1, -1},
        {"-1 refuses its block", Utf16File(FileText(1, 2, "-1")), 0, -1},
        {"a line without a number", Utf16File(FileText(1, 3, "x")), 0, -1},
        {"a 50-character line", Utf16File(FileText(1, 4, std::string(49, ' ') + "1")), 0, -1},
        {"a 49-character line is fine", Utf16File(FileText(1, 2, std::string(48, ' ') + "9")), 0, 9},
        {"NUL ends the text", Utf16File(FileText(1).substr(0, 40)), 0, -1},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        const auto block = ReadAllPresetsBlock(c.file, c.block);
        if (c.firstValue < 0) {
            CHECK_FALSE(block);
        } else {
            REQUIRE(block);
            CHECK((*block)[0] == c.firstValue);
        }
    }
}

TEST_CASE("restore chain: each acknowledgement sends the next block until the file ends") {
    LinkFixture f;
    // With three blocks, acknowledgement n sends block n + 1 and sets allPresetsWriteBlock to n +
    // 1. A block payload is 0x1C, the index low byte then high byte, and 32 values: 35 bytes.
    // Block 2 opens with value 64, and (64 * 5) & 0xFF = 64.
    const Bytes file = Utf16File(FileText(3));
    REQUIRE(f.link.HoldAllPresetsFile("restore.ini", file));
    REQUIRE(f.link.SendAllPresetsBlock(0));
    ReplyTcp(f.link, Bytes{0x12, 0x00, 0x00});
    ReplyTcp(f.link, Bytes{0x12, 0x01, 0x00});
    const auto sent = SentPayloads(f.link);
    REQUIRE(sent.size() == 3);
    CHECK(Bytes(sent[0].begin(), sent[0].begin() + 5) == Bytes{0x1C, 0x00, 0x00, 0, 5});
    CHECK(sent[0].size() == 35);
    CHECK(Bytes(sent[2].begin(), sent[2].begin() + 4) == Bytes{0x1C, 0x02, 0x00, (64 * 5) & 0xFF});
    CHECK(f.link.allPresetsWriteBlock == 2);
    ReplyTcp(f.link, Bytes{0x12, 0x02, 0x00});  // block 3 is past the file: the restore ends
    CHECK(f.link.allPresetsWriteBlock == 3);
    CHECK(SentPayloads(f.link).empty());
    // Running off the end also releases the held file, so its path reads empty.
    CHECK(f.link.AllPresetsLoadPath().empty());

    REQUIRE(f.link.HoldAllPresetsFile("restore.ini", file));
    // Acknowledgements carry the block low byte first: C1 02 is 0x02C1.
    ReplyTcp(f.link, Bytes{0x12, 0xC1, 0x02});  // block 705 acknowledged: nothing more
    CHECK(SentPayloads(f.link).empty());
    f.link.AbandonAllPresets();
    CHECK_FALSE(f.link.SendAllPresetsBlock(0));
    CHECK(f.link.AllPresetsLoadPath().empty());
    CHECK_FALSE(f.link.HoldAllPresetsFile("", file));  // no path: nothing held
}

TEST_CASE("restore chain: an acknowledgement dispatched after its connection closed sends nothing on the next") {
    LinkFixture f;
    f.link.PublishConnection();
    REQUIRE(f.link.HoldAllPresetsFile("restore.ini", Utf16File(FileText(3))));
    REQUIRE(f.link.SendAllPresetsBlock(0));
    CHECK(SentPayloads(f.link).size() == 1);
    // Publishing a second connection ends the first. The acknowledgement that follows continues
    // nothing, and a direct SendAllPresetsBlock is refused too.
    f.link.PublishConnection();
    ReplyTcp(f.link, Bytes{0x12, 0x00, 0x00});
    CHECK(SentPayloads(f.link).empty());
    CHECK_FALSE(f.link.SendAllPresetsBlock(1));
}

TEST_CASE("whole files are read by their UTF-8 path, non-ASCII names included") {
    Bytes content(40000);  // more than one read buffer
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"restore_\xe9\x9f\xb3\xe9\x87\x8f.ini", content},  // Chinese letters in the name
        {"restore_empty.ini", Bytes{}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        // Each file is written under its own name and read back whole through its UTF-8 path; a
        // missing sibling path is refused, and the empty file reads as present but empty.
        TempFile file(c.bytes, c.name);
        const auto read = ReadFileBytes(Utf8Path(file.path));
        REQUIRE(read);
        CHECK(*read == c.bytes);
        CHECK_FALSE(ReadFileBytes(Utf8Path(file.path) + ".missing"));
    }
    // An empty path is refused outright.
    CHECK_FALSE(ReadFileBytes(""));
}

TEST_CASE("UTF-8 to UTF-16") {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"a/b.ini", u"a/b.ini"},
        {"\xc3\xa9\xe9\x9f\xb3", u"\u00e9\u97f3"},
        {"\xf0\x9f\x8e\xb5", u"\U0001F3B5"},                   // a surrogate pair
        {"x\xffy", u"x\uFFFDy"},                                 // not a lead byte
        {"\xe9\x9f", u"\uFFFD\uFFFD"},                          // cut short
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                          // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},               // a surrogate written as UTF-8
    };
    // Each bad byte or cut sequence becomes U+FFFD: two for the cut three-byte lead, two for the
    // overlong pair, three for the encoded surrogate. A four-byte sequence becomes a surrogate
    // pair.
    for (const auto& c : cases) {
        CAPTURE(c.utf8);
        CHECK(Utf8ToUtf16(c.utf8) == c.utf16);
    }
}

namespace {

// Builds dataBytes values 1, 2, and so on, wrapping at 256, followed by Checksum8 of those values
// as the last byte.
Bytes Image(size_t dataBytes) {
    Bytes img(dataBytes);
    for (size_t i = 0; i < dataBytes; ++i) img[i] = static_cast<uint8_t>(i + 1);
    img.push_back(Checksum8(img));
    return img;
}

}  // namespace

TEST_CASE("firmware image import") {
    LinkFixture f;
    CHECK(f.link.LoadFirmwareImage(Image(112), "a.img") == FirmwareImport::Ok);
    // An accepted image sets fwChecksum from its last byte.
    CHECK(f.link.fwChecksum == Image(112).back());
    Bytes bad = Image(112);
    bad.back() ^= 1;
    CHECK(f.link.LoadFirmwareImage(bad, "b.img") == FirmwareImport::ChecksumMismatch);
    CHECK_FALSE(f.link.HasFirmwareImage());  // a refused import leaves no image
    CHECK(f.link.FirmwareImagePath().empty());
    // One byte or none is TooShort; two bytes are already accepted.
    CHECK(f.link.LoadFirmwareImage(Bytes{0x00}, "c.img") == FirmwareImport::TooShort);
    CHECK(f.link.LoadFirmwareImage(Bytes{}, "d.img") == FirmwareImport::TooShort);
    CHECK(f.link.LoadFirmwareImage(Bytes{0x05, 0x05}, "e.img") == FirmwareImport::Ok);
}

TEST_CASE("firmware update over USB: blocks, checksum, end") {
    LinkFixture f;
    f.link.hidConnected = 1;
    REQUIRE(f.link.LoadFirmwareImage(Image(112), "x.img") == FirmwareImport::Ok);
    ReplyHid(f.link, Bytes{0xFE});  // boot mode with an image: FC at once
    CHECK(f.link.fwUpdateMode == 1);
    CHECK(f.events.bootMode == 0);
    ReplyHid(f.link, Bytes{0xFF, 0x00, 0x00});
    // Block requests carry the block number high byte first. 112 data bytes make two USB blocks of
    // 56, so block 0 shows progress 0 and block 1 shows 500.
    CHECK(f.link.progress == 0);
    ReplyHid(f.link, Bytes{0xFF, 0x00, 0x01});
    CHECK(f.link.progress == 500);
    CHECK(f.link.fwLastBlockSent == 1);
    ReplyHid(f.link, Bytes{0xFF});  // after the last block any request asks for the checksum, even a bare one
    CHECK(f.link.SendInfoQuery() == false);     // still in update mode
    // FF FF FF ends the update: update mode goes off, progress reaches 1000, the image is
    // released, and a bare FF goes out.
    ReplyHid(f.link, Bytes{0xFF, 0xFF, 0xFF});
    CHECK(f.link.fwUpdateMode == 0);
    CHECK(f.link.progress == 1000);
    CHECK_FALSE(f.link.HasFirmwareImage());

    const auto reports = DrainHid(f.link);
    REQUIRE(reports.size() == 5);
    // The payload starts after the report id and the length byte and is r[1] bytes long.
    auto payload = [](const Bytes& r) { return Bytes(r.begin() + 2, r.begin() + 2 + r[1]); };
    CHECK(payload(reports[0]) == Bytes{0xFC});
    const Bytes block0 = payload(reports[1]);
    // 59 bytes: FD, block high, block low and 56 data bytes. Block 0 holds values 1 to 56, block 1
    // values 57 to 112.
    REQUIRE(block0.size() == 59);
    CHECK(Bytes(block0.begin(), block0.begin() + 4) == Bytes{0xFD, 0x00, 0x00, 1});
    CHECK(block0[58] == 56);
    const Bytes block1 = payload(reports[2]);
    CHECK(Bytes(block1.begin(), block1.begin() + 4) == Bytes{0xFD, 0x00, 0x01, 57});
    CHECK(block1[58] == 112);
    CHECK(payload(reports[3]) == Bytes{0xFE, Image(112).back()});
    CHECK(payload(reports[4]) == Bytes{0xFF});
}

TEST_CASE("firmware blocks: short last block padded with FF on both links") {
    LinkFixture f;
    // With 57 data bytes, USB block 1 holds only value 57 and FF padding, while the single TCP
    // block holds all 57 values and FF up to its end.
    REQUIRE(f.link.LoadFirmwareImage(Image(57), "x.img") == FirmwareImport::Ok);  // 57 data bytes
    f.link.hidConnected = 1;
    CHECK(f.link.SendFirmwareBlockHid(0, 1));
    const auto r = DrainHid(f.link);
    REQUIRE(r.size() == 1);
    CHECK(r[0][1] == 59);
    CHECK(r[0][2 + 3] == 57);
    for (size_t k = 2 + 4; k < 2 + 59; ++k) CHECK(r[0][k] == 0xFF);

    f.link.fwLastBlockSent = 0;
    CHECK(f.link.SendFirmwareBlockTcp(0, 0));
    TcpFirmwareFrame frame;
    uint32_t gen = 0;
    REQUIRE(f.link.PeekTcpFirmwareFrame(frame, gen));
    CHECK(f.link.fwLastBlockSent == 1);
    CHECK(frame[0] == 0x5A);
    CHECK(frame[1] == 0xFF);
    CHECK(frame[2] == 0xFD);
    CHECK(frame[5] == 1);
    CHECK(frame[5 + 56] == 57);
    CHECK(frame[5 + 57] == 0xFF);
    CHECK(frame[516] == 0xFF);
    // The TCP frame is 518 bytes: 0x5A and 0xFF, then FD, block high, block low and 512 data
    // bytes, then Checksum8 over those 515 bytes from index 2.
    CHECK(frame[517] == Checksum8(std::span(frame).subspan(2, 515)));

    // A newer frame queued while the old one was on its way stays pending.
    CHECK(f.link.SendFirmwareBlockTcp(0, 0));
    // Confirming with the older generation leaves the newer frame pending; only its own generation
    // clears it.
    f.link.TcpFirmwareFrameSent(gen);
    CHECK(f.link.tcpFwFramePending == 1);
    REQUIRE(f.link.PeekTcpFirmwareFrame(frame, gen));
    f.link.TcpFirmwareFrameSent(gen);
    CHECK(f.link.tcpFwFramePending == 0);
}

TEST_CASE("a block request past the image is answered as the last block, all FF, then the checksum") {
    // 112 data bytes: 2 USB blocks, 1 TCP block.
    struct Case { bool usb; uint8_t hi, lo; };
    // These request one block past the last and far past it on each link: 0x0002 and 0x0100 on USB
    // (two blocks), 0x0001 and 0xFFFE on TCP (one block).
    const Case cases[] = {{true, 0x00, 0x02}, {true, 0x01, 0x00}, {false, 0x00, 0x01}, {false, 0xFF, 0xFE}};
    for (const Case& c : cases) {
        CAPTURE(c.usb);
        CAPTURE(c.hi);
        CAPTURE(c.lo);
        LinkFixture f;
        f.link.hidConnected = c.usb;
        const Bytes image = Image(112);
        REQUIRE(f.link.LoadFirmwareImage(image, "x.img") == FirmwareImport::Ok);
        REQUIRE(f.link.BeginFirmwareUpdate());
        c.usb ? DrainHid(f.link) : DrainSerial(f.link);  // FC
        // fwChecksum is cleared so the checks below show that the past-end answer sets it again
        // from the image.
        f.link.fwChecksum = 0;

        const Bytes request{0xFF, c.hi, c.lo};
        c.usb ? ReplyHid(f.link, request) : ReplyTcp(f.link, request);
        CHECK(f.link.fwLastBlockSent == 1);
        CHECK(f.link.fwChecksum == image.back());
        CHECK(f.link.progress == 1000);
        if (c.usb) {
            const auto reports = DrainHid(f.link);
            REQUIRE(reports.size() == 1);
            Bytes expected(2 + 59, 0xFF);  // report id, length, FD hi lo and 56 bytes
            expected[0] = 0x00;
            expected[1] = 59;
            expected[2] = 0xFD;
            expected[3] = c.hi;
            expected[4] = c.lo;
            CHECK(Bytes(reports[0].begin(), reports[0].begin() + 2 + 59) == expected);
        } else {
            TcpFirmwareFrame frame;
            uint32_t gen = 0;
            REQUIRE(f.link.PeekTcpFirmwareFrame(frame, gen));
            Bytes expected(518, 0xFF);
            expected[0] = 0x5A;
            expected[2] = 0xFD;
            expected[3] = c.hi;
            expected[4] = c.lo;
            expected[517] = Checksum8(std::span(expected).subspan(2, 515));
            CHECK(Bytes(frame.begin(), frame.end()) == expected);
        }

        // The next request, whatever its number, gets the image's checksum.
        c.usb ? ReplyHid(f.link, Bytes{0xFF, 0x00, 0x00}) : ReplyTcp(f.link, Bytes{0xFF, 0x00, 0x00});
        // fwLastBlockSent goes back to 0 once the checksum has been sent.
        CHECK(f.link.fwLastBlockSent == 0);
        const Bytes checksum{0xFE, image.back()};
        if (c.usb) {
            const auto reports = DrainHid(f.link);
            REQUIRE(reports.size() == 1);
            CHECK(Bytes(reports[0].begin() + 2, reports[0].begin() + 2 + reports[0][1]) == checksum);
        } else {
            CHECK(SentPayloads(f.link) == std::vector<Bytes>{checksum});
        }
    }
}

TEST_CASE("boot mode without an image does not lock the link in update mode") {
    // Without a loaded image, boot mode only raises bootMode. Update mode stays off, ordinary
    // commands still send, and block requests are ignored.
    for (bool usb : {true, false}) {
        CAPTURE(usb);
        LinkFixture f;
        f.link.hidConnected = usb;
        if (usb) ReplyHid(f.link, Bytes{0xFE}); else ReplyTcp(f.link, Bytes{0xFE});
        CHECK(f.events.bootMode == 1);      // the window side asks for an image
        CHECK(f.link.fwUpdateMode == 0);
        CHECK_FALSE(f.link.BeginFirmwareUpdate());
        CHECK(f.link.fwUpdateMode == 0);
        CHECK(f.link.SendInfoQuery());
        if (usb) ReplyHid(f.link, Bytes{0xFF, 0x00, 0x00}); else ReplyTcp(f.link, Bytes{0xFF, 0x00, 0x00});
        CHECK((usb ? DrainHid(f.link) : DrainSerial(f.link)).size() == 1);  // only the info query
    }
}

TEST_CASE("TCP boot mode drops a waiting firmware frame") {
    LinkFixture f;
    REQUIRE(f.link.LoadFirmwareImage(Image(600), "x.img") == FirmwareImport::Ok);
    REQUIRE(f.link.BeginFirmwareUpdate());
    // 600 data bytes make two TCP blocks of 512, so block 1 shows progress 500; its frame waits in
    // the TCP slot until boot mode drops it.
    ReplyTcp(f.link, Bytes{0xFF, 0x00, 0x01});
    CHECK(f.link.tcpFwFramePending == 1);
    CHECK(f.link.progress == 500);
    ReplyTcp(f.link, Bytes{0xFE});
    CHECK(f.link.tcpFwFramePending == 0);
    CHECK(f.events.bootMode == 1);
}
