// The program's link against the emulated processor: identification, the
// read-back of all three blocks, keeping the processor in step, names and
// presets, over both links.
#include "tests/e2e/emulator_rig.h"

#include <cstring>
#include <functional>

#include "link/identify.h"
#include "model/blocks.h"

using namespace kestra;
using namespace kestra::e2e;

namespace {

constexpr LinkKind kLinks[] = {LinkKind::Tcp, LinkKind::Hid};

// Copies a span into a vector so that two byte ranges can be compared with ==.
std::vector<uint8_t> Bytes(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

// The name array starts zeroed, so the bytes after the copied text stay NUL.
NameBytes NameOf(std::string_view text) {
    NameBytes name{};
    std::memcpy(name.data(), text.data(), text.size());
    return name;
}

}  // namespace

TEST_CASE("Every device kind is identified over both links") {
    for (LinkKind link : kLinks) {
        for (const emu::DeviceKind& kind : emu::kDeviceKinds) {
            CAPTURE(LinkName(link));
            CAPTURE(kind.name);
            Rig rig(link, emu::MakeVersionText(kind, 201007, true));
            rig.timers.OnTimer(TIMER_LINK_POLL);
            rig.Carry();
            CHECK(rig.deviceInfos == 1);
            CHECK(rig.model.deviceType == kind.deviceType);
            CHECK(rig.model.deviceVariant == kind.deviceVariant);
            CHECK(rig.model.modelVariantB == 1);
            CHECK(rig.model.firmwareDate == 201007);
            // maxDelay is 600 for the 6-channel type and 850 for every other kind.
            CHECK(rig.model.maxDelay == (kind.deviceType == DEVICE_6CH ? 600 : 850));
            CHECK(std::string(rig.link.DeviceVersion().data()) == rig.processor.VersionText());
            // The wire: 01 02 with its sum, in the frame of the link.
            REQUIRE(!rig.wire.empty());
            // A TCP frame opens with 0x5A and an HID report with 0x00. Next come the payload
            // length 2, the payload 01 02, and its sum 0x01 + 0x02 = 0x03.
            const std::vector<uint8_t> query = link == LinkKind::Tcp ? std::vector<uint8_t>{0x5A, 0x02, 0x01, 0x02, 0x03}
                                                                      : std::vector<uint8_t>{0x00, 0x02, 0x01, 0x02, 0x03};
            CHECK(std::vector<uint8_t>(rig.wire[0].begin(), rig.wire[0].begin() + 5) == query);
        }
    }
}

TEST_CASE("A connection reads back all three blocks, byte for byte, for every block length") {
    struct Row { const char* kind; int date; int eqUser; int eqUser2; };
    // Each row gives the expected EqUser and EqUser2 lengths for a device kind and firmware date.
    const Row rows[] = {
        {"8ch", 190820, 1579, 178}, {"6ch", 190101, 2371, 242}, {"10ch", 220905, 2371, 341},
        {"12ch", 190101, 3163, 242}, {"16ch", 220905, 3163, 405},
    };
    for (LinkKind link : kLinks) {
        for (const Row& row : rows) {
            CAPTURE(LinkName(link));
            CAPTURE(row.kind);
            Rig rig(link, emu::MakeVersionText(*emu::FindDeviceKind(row.kind), row.date));
            rig.processor.FillPattern(3);
            rig.processor.Presets()[6].name = NameOf("Late");
            rig.processor.ChannelNames()[2] = NameOf("Door");
            rig.Connect();

            REQUIRE(GetEqUserParaNum(rig.model) == row.eqUser);
            REQUIRE(GetSavePara2End(rig.model) == row.eqUser2);
            const auto request = rig.SentPayloads(0x0F);
            REQUIRE(request.size() == 1);
            // The request carries the chunk count and 0xFF, e.g. {0x0F, 50, 0xFF} for 1579 bytes,
            // since (1579 + 31) / 32 = 50.
            CHECK(request[0] == std::vector<uint8_t>{0x0F, static_cast<uint8_t>((row.eqUser + 31) / 32), 0xFF});

            CHECK(rig.Count(ParamBlock::EqUser) == 1);
            CHECK(rig.Count(ParamBlock::EqUser2) == 1);
            CHECK(rig.Count(ParamBlock::EqUser3) == 1);
            // Before 201007 only the 16-output kind has CH13-CH16; the program
            // puts its defaults into both copies of those records.
            const std::size_t held = row.date < 201007 && row.eqUser == 3163 && std::string_view(row.kind) != "16ch"
                                         ? EQ_USER_EXT_BASE + 6 * EQ_USER_EXT_CHANNEL_LEN
                                         : row.eqUser;
            // Only the first `held` bytes are compared, because the program fills the rest with
            // its own defaults.
            CHECK(Bytes({rig.model.eqUserSent, held}) == Bytes(rig.processor.EqUser().first(held)));
            CHECK(Bytes({rig.model.eqUser2Sent, static_cast<std::size_t>(row.eqUser2)}) == Bytes(rig.processor.EqUser2()));
            CHECK(Bytes({rig.model.eqUser3Sent, EQ_USER3_LEN}) == Bytes(rig.processor.EqUser3()));
            CHECK(rig.link.progress == 1000);
            CHECK(rig.running.count(TIMER_WINDOW_WRITER) == 1);
            CHECK(rig.running.count(TIMER_READBACK_WATCHDOG) == 0);
            CHECK(rig.importFailed == 0);
            CHECK(rig.link.presetNamesReceived == 1);
            CHECK(rig.link.PresetName(6) == NameOf("Late"));
            CHECK(rig.link.ChannelName(2) == "Door");
            // Channel index 3 has no name on the processor, so its default CH4 (index plus one) is
            // shown.
            CHECK(rig.link.ChannelName(3) == "CH4");
        }
    }
}

TEST_CASE("Edits reach the processor window by window and leave both copies equal") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        Rig rig(link, emu::MakeVersionText(*emu::FindDeviceKind("8ch"), 190820));
        rig.Connect();
        rig.wire.clear();
        {
            std::lock_guard lock(rig.link.ModelMutex());
            rig.model.masterVolume = 33;             // EqUser byte 18: window 0
            rig.model.lpfFreq[7] = 12000;            // CH8's record: a later window
            rig.model.routing[0] = 0x0003;           // EqUser2
            rig.model.eqUser3Valid = 1;
            rig.model.subSetupMask = 0x0101;         // EqUser3
        }
        // Four writer ticks with a Carry after each are enough to send every changed window of the
        // three blocks.
        for (int tick = 0; tick < 4; ++tick) {
            rig.timers.OnTimer(TIMER_WINDOW_WRITER);
            rig.Carry();
        }
        const int n = GetEqUserParaNum(rig.model);
        CHECK(rig.processor.EqUser()[18] == 33);
        CHECK(Bytes(rig.processor.EqUser()) == Bytes({rig.model.eqUserSent, static_cast<std::size_t>(n)}));
        CHECK(Bytes(rig.processor.EqUser2()) ==
              Bytes({rig.model.eqUser2Sent, static_cast<std::size_t>(GetSavePara2End(rig.model))}));
        CHECK(Bytes(rig.processor.EqUser3()) == Bytes({rig.model.eqUser3Sent, EQ_USER3_LEN}));
        // The first window of EqUser is 55 bytes at offset 0.
        const auto windows = rig.SentPayloads(0x11);
        // Two EqUser windows are sent, one for byte 18 and one for CH8's record; nothing else in
        // EqUser changed.
        REQUIRE(windows.size() == 2);
        CHECK(std::vector<uint8_t>(windows[0].begin(), windows[0].begin() + 4) == std::vector<uint8_t>{0x11, 0, 0, 55});
        CHECK(rig.SentPayloads(0x1E).size() == 1);
        rig.timers.OnTimer(TIMER_WINDOW_WRITER);
        CHECK(!rig.Send());  // nothing left to send
    }
}

TEST_CASE("Commands reach the processor byte for byte") {
    Rig rig(LinkKind::Tcp);
    rig.Connect();
    rig.wire.clear();
    struct Row { const char* what; std::function<void()> act; std::vector<uint8_t> frame; };
    // The rename payload is 22 bytes: code 0x19, channel 3 and the name padded with zeros. The
    // trailing byte is the sum of the payload, and the zeros add nothing to it.
    std::vector<uint8_t> rename{0x5A, 22, 0x19, 0x03, 'S', 'u', 'b'};
    rename.resize(24, 0);
    rename.push_back(static_cast<uint8_t>(0x19 + 0x03 + 'S' + 'u' + 'b'));
    // Each frame is 0x5A, the payload length, the payload and the low byte of the payload sum. For
    // example, 3 + 256 + 30 * 512 = 15619 = 0x3D03 goes out low byte first as 03 3D 00. Delete
    // mask 0x12 sets bits 1 and 4, which are presets 2 and 5.
    const Row rows[] = {
        {"power setting", [&] { rig.link.SendPowerSetting(3 + 256 + 30 * 512); }, {0x5A, 4, 0x1F, 0x03, 0x3D, 0x00, 0x5F}},
        {"delete presets 2 and 5", [&] { rig.link.SendDeletePresets(0x12); }, {0x5A, 3, 0x1B, 0x12, 0x00, 0x2D}},
        {"rename CH4 to Sub",
         [&] {
             rig.link.SetChannelNameAnsi(3, NameOf("Sub"));
             rig.link.SendChannelName(3);
         },
         rename},
        {"backup request", [&] { rig.link.SendBackupRequest(); }, {0x5A, 2, 0x18, 0x00, 0x18}},
        {"signal detect", [&] { rig.link.SendDetectSetting(0x05); }, {0x5A, 2, 0x20, 0x05, 0x25}},
        {"input source", [&] { rig.model.inputSource = 3; rig.link.SendInputSource(); }, {0x5A, 2, 0x10, 0x03, 0x13}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        rig.wire.clear();
        row.act();
        rig.Carry();
        REQUIRE(!rig.wire.empty());
        CHECK(rig.wire[0] == row.frame);
    }
    // The processor decoded every command as well as receiving its bytes.
    CHECK(rig.processor.powerSettings == 3 + 256 + 30 * 512);
    CHECK(rig.processor.ChannelNames()[3] == NameOf("Sub"));
    CHECK(rig.processor.signalDetect == 5);
    CHECK(rig.processor.inputSource == 3);
}

TEST_CASE("Preset save, load and delete, and channel names, as the processor answers them") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        Rig rig(link);
        rig.Connect();

        // Save to slot 4 while the processor is on slot 1: the name at once,
        // the store command at the end of the next pass, and an information
        // reply in between that brings the processor's slot 1 back.
        rig.processor.presetSlot = 1;
        rig.link.SavePreset(4, NameOf("Bass Night"));
        rig.Carry();
        // Only the name has gone out so far. The store command waits for the writer pass, so
        // nothing is saved yet.
        CHECK(rig.presetsSaved == 0);
        CHECK(!rig.processor.Presets()[4].stored);
        rig.link.SendInfoQuery();
        rig.Carry();
        // The information reply sets the link's slot back to the processor's slot 1 and does not
        // disturb the pending save to 4.
        CHECK(rig.link.presetSlot == 1);
        rig.timers.OnTimer(TIMER_WINDOW_WRITER);
        rig.Carry();
        CHECK(rig.presetsSaved == 1);
        // The store command 0x0D names slot 4, and slot 1 stays empty.
        CHECK(rig.SentPayloads(0x0D).back() == std::vector<uint8_t>{0x0D, 4});
        CHECK(rig.processor.Presets()[4].stored);
        CHECK(rig.processor.Presets()[4].name == NameOf("Bass Night"));
        CHECK(!rig.processor.Presets()[1].stored);

        // Load it back after the processor's settings moved on.
        rig.processor.EqUser()[18] = 7;
        // Loading a preset runs an EqUser read-back, which is why EqUser is now counted twice.
        rig.timers.readBack().LoadPresetFromProcessor(4);
        rig.Carry();
        CHECK(rig.Count(ParamBlock::EqUser) == 2);
        CHECK(rig.model.eqUserSent[18] == rig.processor.Presets()[4].eqUser[18]);
        // A preset load asks for 99 chunks with the slot number, 4, where a plain read-back sends
        // 0xFF.
        CHECK(rig.SentPayloads(0x0F).back() == std::vector<uint8_t>{0x0F, 99, 4});

        // Delete it: reply 16 sets the acknowledgement the delete dialog waits for.
        rig.link.presetDeleteAck = 0;
        rig.link.SendDeletePresets(1 << 3);  // bit n - 1: preset n
        rig.Carry();
        // Reply 16 sets presetDeleteAck, and the processor has cleared slot 4.
        CHECK(rig.link.presetDeleteAck == 1);
        CHECK(!rig.processor.Presets()[4].stored);

        // A rename reaches the processor; the next read-back brings it back
        // and an emptied name shows the default again.
        rig.link.SetChannelNameAnsi(5, NameOf("Tweet"));
        rig.link.SendChannelName(5);
        rig.Carry();
        CHECK(rig.processor.ChannelNames()[5] == NameOf("Tweet"));
        // Only the link's local name for channel 5 is cleared; the processor still holds "Tweet",
        // while its own name for channel 0 is emptied.
        rig.link.SetChannelNameAnsi(5, NameBytes{});
        rig.processor.ChannelNames()[0] = NameBytes{};
        rig.Reconnect();
        rig.Connect();
        CHECK(rig.link.ChannelName(5) == "Tweet");
        CHECK(rig.link.ChannelName(0) == "CH1");
        // Channel 5's name change was reported twice, once for each read-back that delivered it.
        CHECK(std::count(rig.channelNames.begin(), rig.channelNames.end(), 5) == 2);
    }
}
