// The emulated processor on its own: what it answers to each command, on the
// wire, read with the program's own frame parser.
#include <doctest/doctest.h>

#include <numeric>

#include "link/frame.h"
#include "model/blocks.h"
#include "tools/emulator/session.h"

using namespace kestra;
using namespace kestra::emu;

namespace {

using Payloads = std::vector<Bytes>;

// One command over TCP; every reply the processor then sends, unpaced.
struct TcpRig {
    // This member must stay declared before session: members are built in declaration order, and
    // session is built from this processor.
    Processor processor;
    Session session{processor, LinkKind::Tcp};
    SerialParser parser;  // the program's side: 0xA5 frames, N up to 62

    // The version text goes straight to the Processor. With the empty default the processor keeps
    // its default device, which the backup test shows to have 706 preset blocks.
    explicit TcpRig(std::string_view version = {}) : processor(version) {}

    // Encodes the payload as one host frame. The buffer starts at the largest frame size and is
    // cut to the length EncodeSerialFrame returns, so the result holds exactly the bytes that go
    // on the wire.
    std::vector<uint8_t> Frame(std::span<const uint8_t> payload) {
        std::vector<uint8_t> frame(SERIAL_FRAME_MAX);
        frame.resize(EncodeSerialFrame(SERIAL_START_HOST, payload, frame));
        return frame;
    }
    // Feeds raw bytes as if they came from the program, then pumps with a limit far above any
    // reply run these tests cause. Everything the session sent is read back through the
    // program-side parser, and each frame the parser completes becomes one payload.
    Payloads Wire(std::span<const uint8_t> bytes) {
        session.FeedBytes(bytes);
        session.Pump(100000);
        Payloads replies;
        for (uint8_t b : session.TakeBytes()) {
            if (parser.Feed(b)) replies.emplace_back(parser.Payload().begin(), parser.Payload().end());
        }
        return replies;
    }
    // One well-formed command: frame the payload, then wire it.
    Payloads Send(std::vector<uint8_t> payload) { return Wire(Frame(payload)); }
};

// Concatenates the payloads of every reply whose first byte is code, leaving out the first skip
// bytes of each. Block reads carry a two-byte header, so skip 2 rebuilds the block; for example,
// 2+32 and 2+3 byte chunks join to 35 bytes. Every reply must be non-empty, because r[0] is read.
Bytes Join(const Payloads& replies, uint8_t code, std::size_t skip) {
    Bytes all;
    for (const Bytes& r : replies) {
        if (r[0] == code) all.insert(all.end(), r.begin() + skip, r.end());
    }
    return all;
}

// Counts the replies whose first byte is code; every reply must be non-empty, as in Join.
std::size_t Count(const Payloads& replies, uint8_t code) {
    return std::count_if(replies.begin(), replies.end(), [&](const Bytes& r) { return r[0] == code; });
}

// Builds code, index and a 20-byte zero-padded name, 22 bytes in all; text must be at most 20
// characters. For example, Named(0x12, 2, "Club") gives 12 02 'C' 'l' 'u' 'b' and then 16 zeros.
Bytes Named(uint8_t code, uint8_t index, std::string_view text) {
    Bytes payload{code, index};
    payload.resize(2 + 20, 0);
    std::copy(text.begin(), text.end(), payload.begin() + 2);
    return payload;
}

}  // namespace

TEST_CASE("Each device kind names itself and reads back blocks of its length") {
    // Each row gives a device kind and firmware date, the expected type and variant, the EqUser
    // and EqUser2 block lengths, and the count of preset memory blocks. The two 8ch rows differ
    // only by date yet expect 1579 and 2371 bytes, so the date takes part in choosing the layout.
    struct Row { const char* kind; int date; int type; int variant; std::size_t eqUser, eqUser2; int presetBlocks; };
    const Row rows[] = {
        {"6ch", 220905, 0, 0, 2371, 341, 706},  {"8ch", 190820, 1, 0, 1579, 178, 522},
        {"8ch", 190821, 1, 0, 2371, 341, 522},  {"8ch-v1", 201006, 1, 1, 2371, 341, 678},
        {"12ch", 190101, 2, 0, 3163, 242, 522}, {"10ch", 191014, 3, 0, 2371, 341, 678},
        {"16ch", 201007, 4, 0, 3163, 405, 706},
    };
    for (const Row& row : rows) {
        CAPTURE(row.kind);
        CAPTURE(row.date);
        // A fresh rig per row, so nothing from the previous device carries over.
        TcpRig rig;
        rig.processor.SetDevice(*FindDeviceKind(row.kind), row.date);
        rig.processor.FillPattern(7);
        CHECK(rig.processor.DeviceType() == row.type);
        CHECK(rig.processor.DeviceVariant() == row.variant);
        CHECK(rig.processor.PresetBlocks() == row.presetBlocks);

        // Command 01 02 asks for device information: one 24-byte reply whose bytes 3 to 16,
        // fourteen bytes, are the version text.
        const Payloads info = rig.Send({0x01, 0x02});
        REQUIRE(info.size() == 1);
        REQUIRE(info[0].size() == 24);
        CHECK(std::string(info[0].begin() + 3, info[0].begin() + 17) == rig.processor.VersionText());

        // Block reads come in 32-byte chunks, so the count is the length rounded up. For 2371
        // bytes that is (2371 + 31) / 32 = 75 chunks, and the last carries 2371 % 32 = 3 bytes
        // after its 2-byte header. The 0xFF after the count asks for the current settings.
        const uint8_t chunks = static_cast<uint8_t>((row.eqUser + 31) / 32);
        const Payloads eqUser = rig.Send({0x0F, chunks, 0xFF});
        CHECK(Count(eqUser, 0x04) == chunks);
        // Indexing by chunks - 1 relies on every chunk reply coming before the name replies.
        CHECK(eqUser[chunks - 1].size() == 2 + row.eqUser % 32);  // the last chunk is short
        const Bytes block = Join(eqUser, 0x04, 2);
        CHECK(block == Bytes(rig.processor.EqUser().begin(), rig.processor.EqUser().end()));
        CHECK(block.size() == row.eqUser);
        CHECK(Count(eqUser, 0x0D) == 7);   // preset names follow unasked
        CHECK(Count(eqUser, 0x0F) == 16);  // and channel names

        // Command 0x13 reads EqUser2 as 0x0E replies of up to 56 data bytes. For example, 341
        // bytes take (341 + 55) / 56 = 7 replies, the last with 5 bytes.
        const Payloads eqUser2 = rig.Send({0x13});
        CHECK(eqUser2.size() == (row.eqUser2 + 55) / 56);
        CHECK(Join(eqUser2, 0x0E, 2) == Bytes(rig.processor.EqUser2().begin(), rig.processor.EqUser2().end()));

        // Command 0x1A returns EqUser3 in a single 38-byte reply.
        const Payloads eqUser3 = rig.Send({0x1A});
        REQUIRE(eqUser3.size() == 1);
        CHECK(eqUser3[0].size() == 38);
    }
}

TEST_CASE("Device information carries the setup values byte for byte") {
    TcpRig rig;
    // Each setter lands in a fixed byte of the information reply. 0x10 (the input source) fills
    // byte 17, with byte 18 zero, 0x1D fills byte 19, the three values of 0x1F fill bytes 20 to 22
    // and 0x20 fills byte 23. saveMode, set directly on the processor, shows in byte 2.
    rig.Send({0x10, 0x05});
    rig.Send({0x1D, 0xA7});
    rig.Send({0x1F, 0x03, 0x3D, 0x00});
    rig.Send({0x20, 0x09});
    rig.processor.saveMode = 3;
    const Payloads info = rig.Send({0x01, 0x02});
    REQUIRE(info.size() == 1);
    // The seven bytes after the version text.
    const Bytes tail(info[0].begin() + 17, info[0].end());
    CHECK(tail == Bytes{0x05, 0x00, 0xA7, 0x03, 0x3D, 0x00, 0x09});
    CHECK(info[0][2] == 3);
    CHECK(rig.Send({0x01, 0x03}).empty());  // another sub-code is not answered
}

TEST_CASE("Window writes land in their block; windows outside it change nothing") {
    TcpRig rig(MakeVersionText(*FindDeviceKind("6ch"), 220905));
    const Bytes before(rig.processor.EqUser().begin(), rig.processor.EqUser().end());

    // Byte 3 is the count, and the offset is big-endian in bytes 1 and 2. Resizing to 24 appends
    // the 20 values after the 4-byte header.
    std::vector<uint8_t> last{0x11, 0x09, 0x2F, 20};  // offset 2351, the last 20 bytes of 2371
    last.resize(24, 0xAB);
    rig.Send(last);
    CHECK(rig.processor.EqUser()[2370] == 0xAB);
    // Index 2350 sits just before the window, so the write touched nothing outside it.
    CHECK(rig.processor.EqUser()[2350] == before[2350]);

    const Bytes snapshot(rig.processor.EqUser().begin(), rig.processor.EqUser().end());
    std::vector<uint8_t> past{0x11, 0x09, 0x30, 20};  // would end one byte beyond the block
    past.resize(24, 0xCD);
    std::vector<uint8_t> lying{0x11, 0x00, 0x00, 10, 1, 2, 3};  // says 10, carries 3
    // Both bad writes are refused whole. The one past the end is not clipped to fit, and the one
    // with too few values is not applied in part, so after each the block equals the snapshot.
    for (const auto& bad : {past, lying}) {
        rig.Send(bad);
        CHECK(Bytes(rig.processor.EqUser().begin(), rig.processor.EqUser().end()) == snapshot);
    }

    // 0x1E writes EqUser3 with the same header layout. Every byte of EqUser3 must read 0x11
    // afterwards, so these 36 values from offset 0 cover the whole block.
    std::vector<uint8_t> group{0x1E, 0x00, 0x00, 36};
    group.resize(40, 0x11);
    rig.Send(group);
    CHECK(std::all_of(rig.processor.EqUser3().begin(), rig.processor.EqUser3().end(), [](uint8_t b) { return b == 0x11; }));
    // 0x16 writes EqUser2; the offset 0x0150 is 336.
    std::vector<uint8_t> route{0x16, 0x01, 0x50, 5, 9, 9, 9, 9, 9};  // 336..340 of 341
    rig.Send(route);
    CHECK(rig.processor.EqUser2()[340] == 9);
}

TEST_CASE("The log names each value a window write changed, once, as the block holds it") {
    TcpRig rig;
    std::vector<std::string> log;
    rig.session.SetLog([&](std::string_view line) { log.emplace_back(line); });
    // Keeps only lines starting with "-- ", strips that prefix and empties the log, so each case
    // is compared only with what its own command logged.
    const auto notes = [&] {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind("-- ", 0) == 0) out.push_back(line.substr(3));
        log.clear();
        return out;
    };
    // Gains are two bytes each, so band 18 of CH1 starts 2 * 17 bytes past the first gain. The
    // cases below write the high offset byte as 0, so this offset must stay under 256.
    const int gain18 = EqUserLayoutOf(0).gain + 2 * 17;
    // CH13's first frequency can lie past 255, so its case splits the offset into high and low
    // bytes.
    const int freq1Ch13 = EqUserLayoutOf(12).freq;
    struct Case { Bytes payload; std::vector<std::string> told; };
    // The cases run in order on one rig, so each starts from what the ones before left, and the
    // second case repeats the first to show that an unchanged write logs nothing. Values are
    // big-endian: 00 64 is 100 and 01 00 is 256. gain18 + 26 is band 31's gain, thirteen bands on,
    // and the two bytes after it are band 1's Q, so a single window reports two different fields.
    const Case cases[] = {
        // only the low byte of 150 -> 100 differs: still one value
        {{0x11, 0, static_cast<uint8_t>(gain18), 2, 0x00, 0x64}, {"CH1 band 18 gain 100"}},
        // the same bytes again change nothing
        {{0x11, 0, static_cast<uint8_t>(gain18), 2, 0x00, 0x64}, {}},
        // a window across the end of CH1's gains into its Q values
        {{0x11, 0, static_cast<uint8_t>(gain18 + 26), 4, 0x00, 0x00, 0x00, 0x01},
         {"CH1 band 31 gain 0", "CH1 band 1 q 1"}},
        {{0x11, static_cast<uint8_t>(freq1Ch13 >> 8), static_cast<uint8_t>(freq1Ch13), 2, 0x01, 0x00},
         {"CH13 band 1 freq 256"}},
        {{0x16, 0x01, 0x32, 4, 0x00, 0x05, 0x00, 0x04}, {"link group 1 mask 0x0005", "link group 2 mask 0x0004"}},
        {{0x16, 0x01, 0x52, 3, 0x00, 0x04, 0x01}, {"overlay mask 0x0004", "bridges 0x01"}},
        {{0x16, 0x00, 0x30, 1, 0x07}, {"byte 48 7"}},
        {{0x1E, 0x00, 0x02, 4, 0x00, 0x30, 0x00, 0x0A}, {"sub setup mask 0x0030", "delay group 1 mask 0x000A"}},
        {{0x1E, 0x00, 0x22, 2, 0x80, 0x00}, {"delay group 16 mask 0x8000"}},
    };
    // Capturing the expected count only labels a failing case.
    for (const Case& c : cases) {
        CAPTURE(c.told.size());
        rig.Send(c.payload);
        CHECK(notes() == c.told);
    }
}

TEST_CASE("Presets: store under a name, load, delete, and the names travel in the backup") {
    TcpRig rig;
    // 0x12 names slot 2, and 0x0D 2 then stores into that slot, acknowledged by a lone 0x0A reply.
    // The load below shows that the preset holds EqUser as it was at that moment.
    rig.Send(Named(0x12, 2, "Club"));
    CHECK(rig.Send({0x0D, 2}) == Payloads{{0x0A}});
    const Bytes stored(rig.processor.EqUser().begin(), rig.processor.EqUser().end());

    // Flipping one byte of the live settings makes loading the preset distinguishable from a plain
    // read.
    rig.processor.EqUser()[100] ^= 0xFF;
    // 99 is the chunk count and 2 the preset slot.
    const Payloads load = rig.Send({0x0F, 99, 2});
    CHECK(Join(load, 0x04, 2) == stored);  // the preset came back, not the edit
    CHECK(Count(load, 0x0D) == 0);         // names follow only a read of the current settings
    // presetSlot records the slot just loaded.
    CHECK(rig.processor.presetSlot == 2);

    // 0x18 00 asks for a backup, sent as one 0x11 reply per preset memory block. Each reply has a
    // 3-byte header, the code followed by the block number with its low byte first, so data byte k
    // of a block is payload byte 3 + k.
    const Payloads backup = rig.Send({0x18, 0x00});
    REQUIRE(backup.size() == 706);
    CHECK(backup[1][0] == 0x11);
    CHECK(backup[1][1] == 1);
    // Slot 2's name is memory bytes 40..59: block 1 from its 9th byte.
    CHECK(Bytes(backup[1].begin() + 11, backup[1].begin() + 17) == Bytes{'C', 'l', 'u', 'b', 0, 0});

    // 0x1B takes a 16-bit slot mask, low byte first, and answers 0x10. The deleted slot loses both
    // its name and its stored flag.
    CHECK(rig.Send({0x1B, 0x02, 0x00}) == Payloads{{0x10}});  // bit 1: preset 2
    CHECK(rig.processor.Presets()[2].name == Name{});
    CHECK(!rig.processor.Presets()[2].stored);
    CHECK(rig.Send({0x0D, 7}).empty());  // slot 7 does not exist
}

TEST_CASE("Restore stores each block, acknowledges it and brings the names back") {
    // With this date the 8ch kind has 522 preset blocks, numbered 0 to 521.
    TcpRig rig(MakeVersionText(*FindDeviceKind("8ch"), 191013));
    REQUIRE(rig.processor.PresetBlocks() == 522);
    // 0x1C carries the block number, low byte first, then 32 values; the 0x12 reply echoes that
    // number.
    std::vector<uint8_t> block{0x1C, 0x01, 0x00};
    for (int i = 0; i < 32; ++i) block.push_back(static_cast<uint8_t>(i == 0 ? 'X' : 0));
    CHECK(rig.Send(block) == Payloads{{0x12, 0x01, 0x00}});
    // Block 1 covers memory bytes 32 to 63, so its first value lands at byte 32.
    CHECK(rig.processor.PresetMemory()[32] == 'X');
    CHECK(rig.processor.Presets()[1].name[12] == 'X');  // byte 32 is byte 12 of slot 1's name

    block[1] = 0x0A;  // block 522 = 0x020A: beyond this processor's memory
    block[2] = 0x02;
    CHECK(rig.Send(block).empty());
    block.pop_back();  // 31 values
    block[1] = 0x00;
    block[2] = 0x00;
    // Neither refused block counted: only the first, valid block raised restoreBlocksStored.
    CHECK(rig.Send(block).empty());
    CHECK(rig.processor.restoreBlocksStored == 1);
}

TEST_CASE("Firmware update over either link, with that link's block size and the checksum") {
    for (LinkKind link : {LinkKind::Tcp, LinkKind::Hid}) {
        CAPTURE(link == LinkKind::Tcp);
        Processor processor;
        const std::size_t blockSize = link == LinkKind::Tcp ? FW_BLOCK_TCP : FW_BLOCK_HID;
        std::vector<uint8_t> image(blockSize + 1);  // one block and one byte
        // The checksum covers the image itself. The transfer below still ends with it after a
        // padded last block, so the padding is not part of the sum.
        std::iota(image.begin(), image.end(), uint8_t{1});
        const uint8_t checksum = Checksum8(image);

        // Bypasses Session and framing: the payload goes straight to HandleCommand for this link,
        // and every queued reply is drained.
        auto send = [&](Bytes payload) {
            processor.HandleCommand(payload, link);
            Payloads replies;
            while (processor.HasReply()) replies.push_back(processor.TakeReply());
            return replies;
        };
        // Builds 0xFD, the block number big-endian, then exactly blockSize values. Positions past
        // the image's end stay 0xFF, so block 1 holds one image byte and blockSize - 1 padding
        // bytes.
        auto block = [&](uint16_t n) {
            Bytes payload{0xFD, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
            payload.resize(3 + blockSize, 0xFF);
            const std::size_t from = n * blockSize;
            for (std::size_t i = 0; from + i < image.size() && i < blockSize; ++i) payload[3 + i] = image[from + i];
            return payload;
        };

        CHECK(send({0xFC}).empty());  // not in update mode yet
        // 0x14 enters the boot loader, and only TCP acknowledges it, with 0xFE.
        CHECK(send({0x14}) == (link == LinkKind::Tcp ? Payloads{{0xFE}} : Payloads{}));
        CHECK(processor.Firmware().bootMode);
        CHECK(send({0x01, 0x02}).empty());  // the boot loader answers update commands only
        // 0xFC opens a transfer; in the reply, the two bytes after 0xFF are the number of the next
        // block wanted, here 0.
        CHECK(send({0xFC}) == Payloads{{0xFF, 0, 0}});
        CHECK(send(block(1)) == Payloads{{0xFF, 0, 0}});  // out of order: asked again
        Bytes wrongSize = block(0);
        wrongSize.pop_back();
        // A block one value short is refused the same way, still asking for block 0.
        CHECK(send(wrongSize) == Payloads{{0xFF, 0, 0}});
        // Each accepted block moves the request on by one.
        CHECK(send(block(0)) == Payloads{{0xFF, 0, 1}});
        CHECK(send(block(1)) == Payloads{{0xFF, 0, 2}});
        // A wrong checksum gets no reply. The loader stays in boot mode, since the 0xFC below is
        // still answered.
        CHECK(send({0xFE, static_cast<uint8_t>(checksum + 1)}).empty());
        CHECK(processor.Firmware().result == FirmwareResult::BadChecksum);

        CHECK(send({0xFC}) == Payloads{{0xFF, 0, 0}});  // a new transfer starts over
        send(block(0));
        send(block(1));
        // The right checksum is answered FF FF FF, and the 0xFF that follows leaves the boot
        // loader without a reply.
        CHECK(send({0xFE, checksum}) == Payloads{{0xFF, 0xFF, 0xFF}});
        CHECK(send({0xFF}).empty());
        CHECK(processor.Firmware().result == FirmwareResult::Ok);
        CHECK(!processor.Firmware().bootMode);
        CHECK(processor.TakeRestart());  // once per completed update
        CHECK_FALSE(processor.TakeRestart());
        // The length is the image's, blockSize + 1, not the two full blocks sent.
        REQUIRE(processor.Firmware().firmwareLength == image.size());
        CHECK(Bytes(processor.Firmware().data.begin(), processor.Firmware().data.begin() + blockSize + 1) ==
              Bytes(image.begin(), image.end()));
    }
}

TEST_CASE("Malformed input from the program is dropped and what follows is still understood") {
    TcpRig rig;
    // Host frames begin with 0x5A, so the 0xA5 here is junk. The wrong-sum frame carries the same
    // 01 02 as the good one, so a single reply shows it was not acted on.
    std::vector<uint8_t> stream = {0x00, 0x13, 0xA5,           // junk before a start byte
                                   0x5A, 0x00,                 // length 0
                                   0x5A, 0x84,                 // length 132
                                   0x5A, 0x02, 0x01, 0x02, 0x04};  // wrong sum
    const auto good = rig.Frame(std::vector<uint8_t>{0x01, 0x02});
    stream.insert(stream.end(), good.begin(), good.end());
    const Payloads replies = rig.Wire(stream);
    REQUIRE(replies.size() == 1);
    CHECK(replies[0][0] == 0x01);
    // Only the wrong-sum frame counts as rejected: the junk and the frames with impossible lengths
    // are skipped without adding to FramesRejected.
    CHECK(rig.session.CommandsReceived() == 1);
    CHECK(rig.session.FramesRejected() == 1);

    // A HID session over the same processor, fed whole reports instead of a byte stream.
    Session hid(rig.processor, LinkKind::Hid);
    HidReport report{};
    REQUIRE(EncodeHidReport(std::vector<uint8_t>{0x01, 0x02}, report));
    HidReport badSum = report;
    // Flipping byte 4 breaks the sum.
    badSum[4] ^= 1;
    HidReport badLength = report;
    // Setting byte 1 to 63 gives the report an impossible length.
    badLength[1] = 63;
    for (const HidReport& bad : {badSum, badLength}) hid.FeedReport(bad);
    hid.FeedReport(std::span<const uint8_t>(report).first(10));  // a short write reads as padded
    // Pump(10) allows more than the one reply expected, so an empty second TakeReport shows that
    // the bad reports drew none.
    hid.Pump(10);
    REQUIRE(hid.TakeReport());
    CHECK(!hid.TakeReport());
    CHECK(hid.FramesRejected() == 2);
}

TEST_CASE("Faults change exactly the reply they name") {
    struct Row { const char* rule; std::vector<uint8_t> expected; bool closed; };
    // Reply 13 (0x0D) for slot 1 with an all-zero name: 0D 01 + 20 zeros, sum 0x0E.
    std::vector<uint8_t> frame{0xA5, 22, 0x0D, 0x01};
    frame.resize(24, 0);
    frame.push_back(0x0E);
    // Returns an edited copy, leaving the clean frame for later rows.
    auto with = [&](auto edit) { auto copy = frame; edit(copy); return copy; };
    // A rule reads kind:code:n. The code may be decimal or 0x hex, or * for any, and n counts
    // matching replies from 0. A fourth field gives how many matches from n on are affected, * for
    // all, and code/k matches only replies whose index byte is k. Each row is judged by the second
    // reply 13, slot 1's name, as it appears on the wire.
    const Row rows[] = {
        {"drop:13:1", {}, false},
        {"corrupt:0x0D:1", with([](auto& f) { f.back() = 0x0F; }), false},
        {"badlength:13:1", with([](auto& f) { f[1] = 63; }), false},
        {"short:13:1", {0xA5, 11, 0x0D, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0E}, false},
        {"truncate:13:1", std::vector<uint8_t>(frame.begin(), frame.begin() + 12), false},
        {"close:*:5", {}, true},
        {"drop:13:0:*", {}, false},
        {"drop:13:0:2", {}, false},
        {"drop:13:0:1", frame, false},
        {"drop:13/1:0:*", {}, false},   // the name of slot 1 whenever it comes
        {"drop:13/2:0:*", frame, false},
        {"hold:13:1", {}, false},        // kept back until released
    };
    for (const Row& row : rows) {
        CAPTURE(row.rule);
        const auto rule = ParseFaultRule(row.rule);
        REQUIRE(rule);
        // A fresh processor and session per row, so one rule's counting never affects the next.
        Processor processor;
        Session session(processor, LinkKind::Tcp);
        session.SetFaults({*rule});
        processor.HandleCommand(std::vector<uint8_t>{0x0F, 99, 0xFF}, LinkKind::Tcp);  // 99 chunks, then names
        // Each Pump(1) sends one queued reply, so these calls send the chunks and leave the names
        // queued.
        for (int i = 0; i < 99; ++i) session.Pump(1);
        (void)session.TakeBytes();
        session.Pump(1);  // name of slot 0
        (void)session.TakeBytes();
        session.Pump(1);  // name of slot 1: the 2nd reply 13
        CHECK(session.TakeBytes() == row.expected);
        CHECK(session.Closed() == row.closed);
        // A held reply stays counted until ReleaseHeld sends it unchanged, even after later
        // replies have gone out.
        if (rule->kind == FaultKind::Hold) {
            CHECK(session.HeldCount() == 1);
            session.Pump(1);  // the name of slot 2 overtakes it
            (void)session.TakeBytes();
            CHECK(session.ReleaseHeld() == 1);
            CHECK(session.TakeBytes() == frame);
        }
    }
    // Each of these is refused: too few fields, an unknown kind, a code over 255, a negative or
    // non-numeric position, a zero count, too many fields, and an index after the slash that is
    // non-numeric, out of range or empty.
    for (const char* bad : {"drop", "drop:4", "explode:4:1", "drop:300:1", "drop:4:-1", "drop:4:x", "drop:4:1:0",
                            "drop:4:1:2:3", "drop:4/x:1", "drop:4/300:1", "drop:4/:1"}) {
        CAPTURE(bad);
        CHECK(!ParseFaultRule(bad));
    }
}

TEST_CASE("A closed connection sends nothing until it reconnects, and stale replies are gone") {
    Processor processor;
    Session session(processor, LinkKind::Tcp);
    // Counting from 0, the fourth 0x11 reply triggers the close, so blocks 0 to 2 get out first
    // while the processor still has backup replies queued.
    session.SetFaults({FaultRule{FaultKind::Close, 0x11, 3}});
    processor.HandleCommand(std::vector<uint8_t>{0x18, 0x00}, LinkKind::Tcp);
    session.Pump(1000);
    CHECK(session.Closed());
    // Each frame is 38 bytes: start byte, length, 3-byte header, 32 values and the sum.
    CHECK(session.TakeBytes().size() == 3 * 38);  // blocks 0..2
    CHECK(processor.HasReply());
    // Reconnect discards the replies still queued, so nothing stale reaches the new connection.
    session.Reconnect();
    CHECK(!processor.HasReply());
    CHECK(!session.Closed());
}

TEST_CASE("A boot loader meets each new network connection with reply 254; USB shows it by product id only") {
    for (const LinkKind link : {LinkKind::Tcp, LinkKind::Hid}) {
        for (const bool boot : {false, true}) {
            CAPTURE(static_cast<int>(link));
            CAPTURE(boot);
            Processor processor;
            // Boot mode is set before the session exists, and only the Reconnect below can queue
            // the 0xFE.
            processor.SetBootMode(boot);
            Session session(processor, link);
            session.Reconnect();
            const bool announced = processor.HasReply();
            CHECK(announced == (boot && link == LinkKind::Tcp));
            if (announced) CHECK(processor.TakeReply() == std::vector<uint8_t>{0xFE});
        }
    }
}

TEST_CASE("Factory reset clears presets and names but keeps the input source") {
    TcpRig rig;
    // Sets one of each kind of value: a channel name, a preset stored under a name, the input
    // source, and a direct edit of EqUser.
    rig.Send(Named(0x19, 3, "Sub"));
    rig.Send(Named(0x12, 0, "Road"));
    rig.Send({0x0D, 0});
    rig.Send({0x10, 4});
    rig.processor.EqUser()[18] = 42;
    // 0x17 resets: names, presets and EqUser clear, but the input source stays.
    rig.Send({0x17});
    CHECK(rig.processor.ChannelNames()[3] == Name{});
    CHECK(!rig.processor.Presets()[0].stored);
    CHECK(rig.processor.EqUser()[18] == 0);
    CHECK(rig.processor.inputSource == 4);
}
