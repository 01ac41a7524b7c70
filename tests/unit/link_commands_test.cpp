/*
 * Checks the exact bytes the link queues for each host command, on the serial path and on USB, and
 * the calls that must queue nothing. CommandFixture fills the three working copies with different
 * patterns, and each expected window payload is sliced from the same model the link reads. Each
 * case pairs a send step with the payload it must give. The loop wraps that payload in each link's
 * framing and compares it with what DrainSerial or DrainHid returns. Later tests cover
 * QueuePacket's size limits, the full send ring, and the silent drops in update mode.
 */
#include <doctest/doctest.h>

#include <functional>
#include <numeric>

#include "unit/link_test_util.h"

using namespace kestra;
using namespace kestra::test;

namespace {

// Distinct bytes in the three working copies, so a window shows where it came from.
struct CommandFixture : LinkFixture {
    CommandFixture() {
        // The uint8_t cast wraps the values modulo 256; expected payloads slice these same arrays,
        // so they follow any change made here.
        for (int i = 0; i < EQ_USER_MAX; ++i) model.eqUser[i] = static_cast<uint8_t>(i * 7);
        for (int i = 0; i < EQ_USER2_MAX; ++i) model.eqUser2[i] = static_cast<uint8_t>(i * 3);
        for (int i = 0; i < EQ_USER3_LEN; ++i) model.eqUser3[i] = static_cast<uint8_t>(0x80 + i);
    }
};

// Copies n bytes from offset; the caller keeps offset + n inside the block it passes.
Bytes Slice(const uint8_t* block, int offset, int n) { return Bytes(block + offset, block + offset + n); }

Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

TEST_CASE("every host command, byte for byte, on both links") {
    struct Case {
        const char* name;
        std::function<bool(CommandFixture&)> send;
        std::function<Bytes(const Model&)> payload;
    };
    const NameBytes rock{'R', 'o', 'c', 'k'};
    const NameBytes sub{'S', 'u', 'b', ' ', 'L'};
    // Multi-byte fields are not all in the same order. Window offsets go high byte first (0x0102
    // as 01 02, 3135 as 0C 3F). The power setting goes low byte first: 3 + 256 + 30 * 512 = 15619
    // = 0x3D03 gives 03 3D 00. The delete mask 0x0142 gives 42 01. The detect setting keeps only
    // its low byte, 0x1FF to FF. Read requests end in FF for index 0 and in the preset slot for
    // index 1.
    const Case cases[] = {
        {"info query", [](auto& f) { return f.link.SendInfoQuery(); }, [](auto&) { return Bytes{0x01, 0x02}; }},
        {"read EqUser, 16 outputs", [](auto& f) { f.model.deviceType = DEVICE_16CH; return f.link.RequestEqUser(0); },
         [](auto&) { return Bytes{0x0F, 0x63, 0xFF}; }},
        {"read EqUser, 6 outputs", [](auto& f) { return f.link.RequestEqUser(0); },
         [](auto&) { return Bytes{0x0F, 0x4B, 0xFF}; }},
        {"read EqUser, old 8 outputs",
         [](auto& f) { f.model.deviceType = DEVICE_8CH; f.model.firmwareDate = 190820; return f.link.RequestEqUser(0); },
         [](auto&) { return Bytes{0x0F, 0x32, 0xFF}; }},
        {"read preset 3", [](auto& f) { f.link.presetSlot = 3; return f.link.RequestEqUser(1); },
         [](auto&) { return Bytes{0x0F, 0x4B, 0x03}; }},
        {"read EqUser2", [](auto& f) { return f.link.RequestEqUser2(); }, [](auto&) { return Bytes{0x13}; }},
        {"read EqUser3", [](auto& f) { return f.link.RequestEqUser3(); }, [](auto&) { return Bytes{0x1A}; }},
        {"EqUser window of 58 at 0x0102", [](auto& f) { return f.link.SendEqUserWindow(0x0102, 58); },
         [](const Model& m) { return Concat({0x11, 0x01, 0x02, 0x3A}, Slice(m.eqUser, 0x102, 58)); }},
        {"last EqUser window of 16 outputs", [](auto& f) { return f.link.SendEqUserWindow(3135, 28); },
         [](const Model& m) { return Concat({0x11, 0x0C, 0x3F, 28}, Slice(m.eqUser, 3135, 28)); }},
        {"EqUser2 window", [](auto& f) { return f.link.SendEqUser2Window(336, 5); },
         [](const Model& m) { return Concat({0x16, 0x01, 0x50, 0x05}, Slice(m.eqUser2, 336, 5)); }},
        {"EqUser3 window", [](auto& f) { return f.link.SendEqUser3Window(0, 36); },
         [](const Model& m) { return Concat({0x1E, 0x00, 0x00, 0x24}, Slice(m.eqUser3, 0, 36)); }},
        {"preset name",
         [rock](auto& f) { f.link.SetPresetName(2, rock); return f.link.SendPresetName(2); },
         [](auto&) { return Concat({0x12, 0x02, 'R', 'o', 'c', 'k'}, Bytes(16, 0)); }},
        {"channel name", [sub](auto& f) { f.link.SetChannelNameAnsi(5, sub); return f.link.SendChannelName(5); },
         [](auto&) { return Concat({0x19, 0x05, 'S', 'u', 'b', ' ', 'L'}, Bytes(15, 0)); }},
        {"input source", [](auto& f) { f.model.inputSource = 3; return f.link.SendInputSource(); },
         [](auto&) { return Bytes{0x10, 0x03}; }},
        {"input source as chosen, whatever a reply wrote since",
         [](auto& f) { f.model.inputSource = 3; return f.link.SendInputSource(7); },
         [](auto&) { return Bytes{0x10, 0x07}; }},
        {"setup flags", [](auto& f) { f.model.deviceOptions = 0x05; return f.link.SendSetupFlags(); },
         [](auto&) { return Bytes{0x1D, 0x05}; }},
        {"power setting", [](auto& f) { return f.link.SendPowerSetting(3 + 256 + 30 * 512); },
         [](auto&) { return Bytes{0x1F, 0x03, 0x3D, 0x00}; }},
        {"detect setting, low byte only", [](auto& f) { return f.link.SendDetectSetting(0x1FF); },
         [](auto&) { return Bytes{0x20, 0xFF}; }},
        {"factory reset", [](auto& f) { return f.link.SendCommandByte(0x17); }, [](auto&) { return Bytes{0x17}; }},
        {"enter update mode", [](auto& f) { return f.link.SendCommandByte(0x14); }, [](auto&) { return Bytes{0x14}; }},
        {"backup all presets", [](auto& f) { return f.link.SendBackupRequest(); }, [](auto&) { return Bytes{0x18, 0x00}; }},
        {"delete presets", [](auto& f) { return f.link.SendDeletePresets(0x0142); },
         [](auto&) { return Bytes{0x1B, 0x42, 0x01}; }},
        {"store preset for the slot scheduled, whatever the processor reported since",
         [](auto& f) {
             // The save is scheduled for slot 4; the presetSlot change that follows must not alter
             // the byte that is sent.
             f.link.ScheduleSavePreset(4);
             f.link.presetSlot = 1;  // an information reply in between
             return f.link.SendPendingSavePreset();
         },
         [](auto&) { return Bytes{0x0D, 0x04}; }},
        {"firmware checksum", [](auto& f) { f.link.fwChecksum = 0xA7; return f.link.SendFirmwareChecksum(); },
         [](auto&) { return Bytes{0xFE, 0xA7}; }},
    };
    // Each case runs on a fresh fixture for each link, so nothing queued by one case or link
    // carries into the next.
    for (const auto& c : cases) {
        CAPTURE(c.name);
        for (bool usb : {false, true}) {
            CAPTURE(usb);
            CommandFixture f;
            f.link.hidConnected = usb ? 1 : 0;
            REQUIRE(c.send(f));
            const Bytes payload = c.payload(f.model);
            // The sum covers only the payload, not the header bytes in front of it.
            const uint8_t sum = Checksum8(payload);
            const auto serial = DrainSerial(f.link);
            const auto hid = DrainHid(f.link);
            if (usb) {
                CHECK(serial.empty());
                REQUIRE(hid.size() == 1);
                // USB framing is 0x00, the payload length, the payload and its sum, then zero
                // padding up to HID_REPORT_SIZE. The info query gives 00 02 01 02, its sum, then
                // zeros.
                Bytes expect = Concat({0x00, static_cast<uint8_t>(payload.size())}, payload);
                expect.push_back(sum);
                expect.resize(HID_REPORT_SIZE, 0);
                CHECK(hid[0] == expect);
            } else {
                CHECK(hid.empty());
                REQUIRE(serial.size() == 1);
                // Serial framing is 0x5A, the payload length, the payload and its sum, with no
                // padding. The info query becomes 5A 02 01 02 followed by its sum.
                Bytes expect = Concat({0x5A, static_cast<uint8_t>(payload.size())}, payload);
                expect.push_back(sum);
                CHECK(serial[0] == expect);
            }
        }
    }
}

TEST_CASE("commands that queue nothing") {
    CommandFixture f;
    // 58, the longest window sent in the cases above, is accepted; 59 is refused.
    CHECK_FALSE(f.link.SendEqUserWindow(0, 59));
    CHECK_FALSE(f.link.SendEqUser3Window(30, 7));     // past the end of the block
    // An offset past EQ_USER_MAX is refused even when there is nothing to send.
    CHECK_FALSE(f.link.SendEqUserWindow(EQ_USER_MAX + 1, 0));
    CHECK_FALSE(f.link.SendPendingSavePreset());       // nothing scheduled
    f.link.ScheduleSavePreset(2);
    CHECK(f.link.SendPendingSavePreset());
    CHECK_FALSE(f.link.SendPendingSavePreset());       // only once per schedule
    // Channel 16 and preset slot 7 are out of range; SavePreset also refuses slot 7.
    CHECK_FALSE(f.link.SendChannelName(16));
    CHECK_FALSE(f.link.SendPresetName(7));
    CHECK_FALSE(f.link.SavePreset(7, NameBytes{}));
    // Of all these calls, only the single scheduled save reached the ring.
    CHECK(SentPayloads(f.link).size() == 1);
}

TEST_CASE("QueuePacket: link choice, size limits, full ring") {
    CommandFixture f;
    // With hidConnected set, everything goes through USB; the 63-byte payload is refused with
    // HidSendOverflow and nothing reaches the serial path.
    SUBCASE("USB open: 62 bytes fit, 63 are refused with the USB message") {
        f.link.hidConnected = 1;
        Bytes p(62, 0x02);
        CHECK(f.link.QueuePacket(p));
        p.push_back(0x02);
        CHECK_FALSE(f.link.QueuePacket(p));
        CHECK(DrainHid(f.link).size() == 1);
        CHECK(DrainSerial(f.link).empty());
        REQUIRE(f.events.messages.size() == 1);
        CHECK(f.events.messages[0] == LinkMessage::HidSendOverflow);
        CHECK(std::string(LinkMessageText(LinkMessage::HidSendOverflow)) == "USB发送buff越界!");
    }
    // Serial framing adds 3 bytes (header, length, sum), so 131 + 3 = 134; one byte more is
    // refused with SerialSendOverflow.
    SUBCASE("TCP: 131 bytes make a 134-byte frame, 132 are refused") {
        Bytes p(131, 0x02);
        CHECK(f.link.QueuePacket(p));
        p.push_back(0x02);
        CHECK_FALSE(f.link.QueuePacket(p));
        const auto frames = DrainSerial(f.link);
        REQUIRE(frames.size() == 1);
        CHECK(frames[0].size() == 134);
        REQUIRE(f.events.messages.size() == 1);
        CHECK(f.events.messages[0] == LinkMessage::SerialSendOverflow);
        CHECK(std::string(LinkMessageText(LinkMessage::SerialSendOverflow)) == "串口发送buff越界： 1234");
    }
    SUBCASE("a full send ring refuses and says so; the 49 waiting stay intact") {
        // 49 queued commands fill the ring. The 50th call is refused with SendRingFull, and the
        // queued payloads come out in order, 0 first and 48 last.
        for (int i = 0; i < 49; ++i) REQUIRE(f.link.SendCommandByte(static_cast<uint8_t>(i)));
        CHECK_FALSE(f.link.SendInfoQuery());
        CHECK(f.events.messages == std::vector{LinkMessage::SendRingFull});
        const auto payloads = SentPayloads(f.link);
        REQUIRE(payloads.size() == 49);
        CHECK(payloads.front() == Bytes{0x00});
        CHECK(payloads.back() == Bytes{48});
    }
    SUBCASE("a refused store command is tried again on the next pass") {
        for (int i = 0; i < 49; ++i) REQUIRE(f.link.SendCommandByte(0x17));
        // A refused store keeps its schedule: once the ring is drained, the same schedule sends
        // without being scheduled again.
        f.link.ScheduleSavePreset(0);
        CHECK_FALSE(f.link.SendPendingSavePreset());
        DrainSerial(f.link);
        CHECK(f.link.SendPendingSavePreset());
    }
}

TEST_CASE("update mode drops commands up to 0x21 on both links") {
    for (bool usb : {false, true}) {
        CAPTURE(usb);
        CommandFixture f;
        f.link.hidConnected = usb;
        f.link.fwUpdateMode = 1;
        // While fwUpdateMode is set, codes 0x21 and below are dropped on either link; codes from
        // 0x22 up, FC and FF included, still go out.
        for (uint8_t code : {0x01, 0x11, 0x1C, 0x21}) CHECK_FALSE(f.link.SendCommandByte(code));
        for (uint8_t code : {0x22, 0xFC, 0xFF}) CHECK(f.link.SendCommandByte(code));
        CHECK((usb ? DrainHid(f.link) : DrainSerial(f.link)).size() == 3);
        CHECK(f.events.messages.empty());  // dropped silently
    }
}
