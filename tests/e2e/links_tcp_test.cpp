// The TCP link end to end: the real link threads, the timers on this thread,
// the emulator on loopback. Natively the emulator runs in-process; the
// Windows build runs the shared part against the native emulator that the
// test script started.
#include <doctest/doctest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "model/blocks.h"
#include "model/defaults.h"
#include "tests/e2e/links_emulator.h"

namespace kestra::links_e2e {

namespace {

Bytes Slice(const uint8_t* block, unsigned offset, unsigned length) {
    return Bytes(block + offset, block + offset + length);
}

// A window-write payload: code, offset (big-endian), length, the bytes.
Bytes WindowWrite(uint8_t code, unsigned offset, const Bytes& data) {
    Bytes p{code, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset & 0xFF),
            static_cast<uint8_t>(data.size())};
    p.reserve(4 + data.size());
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// Three edits at once: CH1 band 1 gain (EqUser window 1), CH16 low-pass
// (EqUser's last window, 3135..3162), CH1's link group (EqUser2 window 5,
// 280..335) and the Sub Setup set (EqUser3's one window). Each block sends its
// first changed window per 100 ms pass, the lower window first.
void EditsGoOutAsFirstChangedWindows(LinkHarness& h) {
    h.autoWriter = false;
    h.RunFor(50);
    h.TickWriter();
    REQUIRE(h.Drained());
    h.ClearWire();

    int gain = 0, lpf = 0;
    h.Edit([&](Model& m) {
        gain = m.eqGain[0][0] = m.eqGain[0][0] == 120 ? 130 : 120;
        lpf = m.lpfFreq[15] = m.lpfFreq[15] == 8000 ? 9000 : 8000;
        m.linkGroups[0] ^= 0x0003;
        m.subSetupMask ^= 0x0005;
    });

    h.TickWriter();
    REQUIRE(h.Drained());
    Bytes eqUser1, eqUser2, eqUser3;
    {
        std::lock_guard lock(h.link.ModelMutex());
        eqUser1 = WindowWrite(0x11, 55, Slice(h.model.eqUserSent, 55, 56));
        eqUser2 = WindowWrite(0x16, 280, Slice(h.model.eqUser2Sent, 280, 56));
        eqUser3 = WindowWrite(0x1E, 0, Slice(h.model.eqUser3Sent, 0, 36));
    }
    CHECK(h.SentPayloads(0x11) == std::vector<Bytes>{eqUser1});
    CHECK(h.SentPayloads(0x16) == std::vector<Bytes>{eqUser2});
    CHECK(h.SentPayloads(0x1E) == std::vector<Bytes>{eqUser3});

    h.ClearWire();
    h.TickWriter();
    REQUIRE(h.Drained());
    Bytes last;
    {
        std::lock_guard lock(h.link.ModelMutex());
        last = WindowWrite(0x11, 3135, Slice(h.model.eqUserSent, 3135, 28));
    }
    CHECK(h.SentPayloads(0x11) == std::vector<Bytes>{last});
    CHECK(h.SentPayloads(0x16).empty());

    h.ClearWire();
    h.TickWriter();
    REQUIRE(h.Drained());
    h.RunFor(30);
    CHECK(h.SentPayloads(0x11).empty());
    CHECK(h.SentPayloads(0x16).empty());
    CHECK(h.SentPayloads(0x1E).empty());

    // The processor kept them: a fresh read-back on a new connection brings
    // the edited values back into a model that forgot them.
    // The writer stays off meanwhile: it would send the forgotten values.
    const int readBacks = h.Count(ParamBlock::EqUser2);
    h.Edit([](Model& m) { ResetAllParameters(m); });
    h.tcp.Client().Close();
    REQUIRE(h.WaitReadBack(readBacks));
    h.autoWriter = true;
    std::lock_guard lock(h.link.ModelMutex());
    CHECK(h.model.eqGain[0][0] == gain);
    CHECK(h.model.lpfFreq[15] == lpf);
}

// The factory state of the processor the tests talk to, as the emulator
// builds it; the read-back must bring exactly these bytes.
void CheckReadBackMatches(LinkHarness& h, emu::Processor& processor) {
    std::lock_guard lock(h.link.ModelMutex());
    const auto n1 = processor.EqUserLength();
    const auto n2 = processor.EqUser2Length();
    CHECK(GetEqUserParaNum(h.model) == static_cast<int>(n1));
    CHECK(GetSavePara2End(h.model) == static_cast<int>(n2));
    CHECK(std::equal(processor.EqUser().begin(), processor.EqUser().end(), h.model.eqUserSent));
    CHECK(std::equal(processor.EqUser2().begin(), processor.EqUser2().end(), h.model.eqUser2Sent));
    CHECK(std::equal(processor.EqUser3().begin(), processor.EqUser3().end(), h.model.eqUser3Sent));
    CHECK(h.model.eqUser3Valid == 1);
}

}  // namespace

#ifndef _WIN32

// Valid, distinctive settings for the processor, so a read-back is told
// apart from the program's defaults.
void SeedProcessor(emu::Processor& p, int deviceType) {
    Model src;
    ResetAllParameters(src);
    src.deviceType = deviceType;
    src.firmwareDate = emu::kDefaultFirmwareDate;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        src.channelGain[c] = 100 + 7 * c;
        for (int b = 0; b < BAND_COUNT; ++b) src.eqGain[c][b] = (c * 31 + b * 3) % 301;
    }
    src.linkGroups[2] = 0x000C;
    PackEqUser(src);
    PackEqUser2(src);
    PackEqUser3(src);
    std::copy_n(src.eqUser, p.EqUserLength(), p.EqUser().begin());
    std::copy_n(src.eqUser2, p.EqUser2Length(), p.EqUser2().begin());
    std::copy_n(src.eqUser3, EQ_USER3_LEN, p.EqUser3().begin());
}

TEST_CASE("links e2e: connect, identify and read back all three blocks") {
    struct Case { const char* kind; int type; };
    for (const Case c : {Case{"12ch", DEVICE_12CH}, Case{"16ch", DEVICE_16CH}}) {
        CAPTURE(c.kind);
        InProcessEmulator emu(c.kind);
        SeedProcessor(emu.processor, c.type);
        REQUIRE(emu.Start());
        LinkHarness h(emu.Port());
        h.Start();
        REQUIRE(h.WaitReadBack(0));
        REQUIRE(h.RunUntil([&] { return h.Count(ParamBlock::EqUser3) == 1; }, 3000));
        CHECK(h.deviceInfos == 1);
        CHECK(h.ProgressDialogs() == 1);
        CHECK(h.model.deviceType == c.type);
        CHECK(h.running.count(TIMER_WINDOW_WRITER) == 1);
        CHECK(h.running.count(TIMER_READBACK_WATCHDOG) == 0);
        CHECK(h.model.eqGain[5][7] == (5 * 31 + 7 * 3) % 301);
        CHECK(h.model.channelGain[11] == 100 + 77);

        // Settings that were read back send nothing by themselves.
        h.RunFor(350);
        CHECK(h.SentPayloads(0x11).empty());
        CHECK(h.SentPayloads(0x16).empty());
        CHECK(h.SentPayloads(0x1E).empty());
        h.Shutdown();

        // The send thread rests a whole cycle after every frame, so even the
        // queued read-back requests never go out closer together.
        const auto wire = h.Wire();
        REQUIRE(wire.size() > 3);
        for (size_t i = 1; i < wire.size(); ++i) {
            CAPTURE(i);
            CHECK(wire[i].at - wire[i - 1].at >= std::chrono::microseconds(4900));
        }
        emu.Stop();
        CheckReadBackMatches(h, emu.processor);
    }
}

TEST_CASE("links e2e: edits go out as the first changed window of each block") {
    InProcessEmulator emu("16ch");
    REQUIRE(emu.Start());
    LinkHarness h(emu.Port());
    h.Start();
    REQUIRE(h.WaitReadBack(0));
    EditsGoOutAsFirstChangedWindows(h);
    h.Shutdown();
    emu.Stop();
    std::lock_guard lock(h.link.ModelMutex());
    CHECK(std::equal(emu.processor.EqUser().begin(), emu.processor.EqUser().end(), h.model.eqUserSent));
    CHECK(std::equal(emu.processor.EqUser2().begin(), emu.processor.EqUser2().end(), h.model.eqUser2Sent));
}

TEST_CASE("links e2e: a value clamped on read-back is corrected on the processor") {
    InProcessEmulator emu("12ch");
    const int at = EqUserLayoutOf(0).gain;  // CH1 band 1, big-endian, raw 0..300
    emu.processor.EqUser()[at] = 0x03;
    emu.processor.EqUser()[at + 1] = 0xE7;  // 999
    REQUIRE(emu.Start());
    LinkHarness h(emu.Port());
    h.Start();
    REQUIRE(h.WaitReadBack(0));
    REQUIRE(h.RunUntil([&] { return !h.SentPayloads(0x11).empty(); }, 2000));
    REQUIRE(h.Drained());
    h.RunFor(250);
    const auto writes = h.SentPayloads(0x11);
    REQUIRE(writes.size() == 1);
    CHECK(writes[0][1] == 0x00);
    CHECK(writes[0][2] == 55);  // window 1 holds bytes 81 and 82
    CHECK(writes[0][3] == 56);
    h.Shutdown();
    emu.Stop();
    const int raw = emu.processor.EqUser()[at] << 8 | emu.processor.EqUser()[at + 1];
    CHECK(raw == h.model.eqGain[0][0]);
    CHECK(raw <= 300);
}

TEST_CASE("links e2e: the processor stopped mid read-back; the link reconnects and reads back again") {
    InProcessEmulator emu("16ch");
    SeedProcessor(emu.processor, DEVICE_16CH);
    REQUIRE(emu.Start());
    const uint16_t port = emu.Port();
    LinkHarness h(port);
    bool stopped = false, restarted = false;
    Clock::time_point restartAt;
    uint64_t progressAtStop = 0;
    h.idle = [&] {
        const auto p = h.link.progress.load();
        if (!stopped && p > 100 && p < 1000) {
            progressAtStop = p;
            emu.Stop();
            stopped = true;
            restartAt = Clock::now() + std::chrono::milliseconds(300);
        }
        if (stopped && !restarted && Clock::now() >= restartAt) restarted = emu.Start(port);
    };
    h.Start();
    REQUIRE(h.RunUntil([&] { return restarted && h.Count(ParamBlock::EqUser3) == 1; }, 15000));
    CHECK(h.Count(ParamBlock::EqUser2) == 1);
    CHECK(progressAtStop < 1000);
    CHECK(h.ProgressDialogs() == 2);          // the first closed at the loss
    CHECK(h.tcp.Connections() == 2);
    CHECK(h.importFailed == 0);
    CHECK(h.running.count(TIMER_READBACK_WATCHDOG) == 0);
    h.RunFor(200);
    h.Shutdown();
    emu.Stop();
    CheckReadBackMatches(h, emu.processor);
}

TEST_CASE("links e2e: loading a preset from the processor re-reads EqUser and EqUser2") {
    InProcessEmulator emu("16ch");
    emu.processor.presetSlot = 1;
    REQUIRE(emu.Start());
    LinkHarness h(emu.Port());
    h.Start();
    REQUIRE(h.WaitReadBack(0));
    REQUIRE(h.RunUntil([&] { return h.Count(ParamBlock::EqUser3) == 1; }, 3000));

    // Store the current settings with CH2 at one gain as preset 3 while the
    // processor reports slot 1: an information reply between the name and
    // the store command brings slot 1 back into the link's current slot ...
    h.Edit([](Model& m) { m.channelGain[1] = 222; });
    h.autoWriter = false;
    REQUIRE(h.RunUntil([&] { return h.link.presetSlot == 1; }, 2000));
    h.link.SavePreset(3, NameBytes{'C', 'l', 'u', 'b'});
    REQUIRE(h.Drained());
    REQUIRE(h.RunUntil([&] { return h.link.presetSlot == 1; }, 2000));
    h.TickWriter();
    h.autoWriter = true;
    REQUIRE(h.RunUntil([&] { return h.presetsSaved == 1; }, 3000));
    CHECK(h.SentPayloads(0x0D) == std::vector<Bytes>{Bytes{0x0D, 3}});
    // ... change it, then load the preset back from the processor.
    h.Edit([](Model& m) { m.channelGain[1] = 111; });
    REQUIRE(h.RunUntil([&] { return h.SentPayloads(0x11).size() >= 2; }, 2000));
    REQUIRE(h.Drained());

    h.timers.readBack().LoadPresetFromProcessor(3);
    CHECK(h.running.count(TIMER_WINDOW_WRITER) == 0);
    REQUIRE(h.RunUntil([&] { return h.Count(ParamBlock::EqUser2) == 2; }, 5000));
    CHECK(h.Count(ParamBlock::EqUser) == 2);
    CHECK(h.running.count(TIMER_WINDOW_WRITER) == 1);
    CHECK(h.running.count(TIMER_READBACK_WATCHDOG) == 0);
    h.RunFor(200);
    CHECK(h.Count(ParamBlock::EqUser3) == 1);  // asked once per read-back only
    {
        std::lock_guard lock(h.link.ModelMutex());
        CHECK(h.model.channelGain[1] == 222);
    }
    h.Shutdown();
    emu.Stop();
    CHECK(emu.processor.Presets()[3].stored);
    CHECK(emu.processor.Presets()[3].name == NameBytes{'C', 'l', 'u', 'b'});
    CHECK(!emu.processor.Presets()[1].stored);
}

TEST_CASE("links e2e: a network reported down marks the link down until the next byte goes through") {
    InProcessEmulator emu("12ch");
    REQUIRE(emu.Start());
    LinkHarness h(emu.Port());
    std::atomic<bool> networkUp{true};
    h.tcp.Client().SetNetworkProbe([&] { return networkUp.load(); });
    h.Start();
    REQUIRE(h.WaitReadBack(0));
    networkUp = false;
    REQUIRE(h.RunUntil([&] { return h.tcp.GetState() == TCP_STATE_NETWORK_DOWN; }, 2000));
    CHECK(h.tcp.Connections() == 1);  // down, not closed: nothing reconnects
    networkUp = true;
    // The information query of the next 300 ms tick is the next byte.
    REQUIRE(h.RunUntil([&] { return h.tcp.GetState() == TCP_STATE_CONNECTED; }, 2000));
    h.RunFor(700);
    CHECK(h.tcp.GetState() == TCP_STATE_CONNECTED);
    CHECK(h.tcp.Connections() == 1);
}

TEST_CASE("links e2e: the keeper holds off while the USB device is open and reconnects 1 s after a loss") {
    InProcessEmulator emu("12ch");
    REQUIRE(emu.Start());
    LinkHarness h(emu.Port());
    h.link.hidConnected = 1;
    h.Start();
    h.RunFor(1300);
    CHECK(h.tcp.Connections() == 0);
    CHECK(h.tcp.GetState() == TCP_STATE_CLOSED);

    h.link.hidConnected = 0;
    REQUIRE(h.RunUntil([&] { return h.tcp.GetState() == TCP_STATE_CONNECTED; }, 5000));
    // The processor closes the connection: the link ends and comes back one
    // second later with the frames queued meanwhile.
    emu.Stop();
    REQUIRE(h.RunUntil([&] { return h.tcp.GetState() == TCP_STATE_CLOSED; }, 2000));
    const auto lost = Clock::now();
    REQUIRE(emu.Start(emu.Port()));
    REQUIRE(h.RunUntil([&] { return h.tcp.Connections() == 2; }, 5000));
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lost).count();
    CHECK(gap >= 900);
}

TEST_CASE("links e2e: a window write queued while the link was down never reaches the next connection") {
    InProcessEmulator emu("16ch");
    SeedProcessor(emu.processor, DEVICE_16CH);
    REQUIRE(emu.Start());
    const uint16_t port = emu.Port();
    LinkHarness h(port);
    h.Start();
    REQUIRE(h.WaitReadBack(0));
    const int readBacks = h.Count(ParamBlock::EqUser2);

    emu.Stop();
    REQUIRE(h.RunUntil([&] { return h.tcp.GetState() == TCP_STATE_CLOSED; }, 2000));
    // Nothing more is written for a link that is gone.
    CHECK(h.RunUntil([&] { return h.running.count(TIMER_WINDOW_WRITER) == 0; }, 500));
    // An edit whose window was queued while the link was down ...
    h.Edit([](Model& m) { m.masterVolume = 44; });
    REQUIRE(h.TickWriter().eqUser.has_value());
    CHECK_FALSE(h.link.serialTx.Empty());
    // ... while another session (USB, say) set the processor's own value.
    emu.processor.EqUser()[18] = 12;

    h.ClearWire();
    REQUIRE(emu.Start(port));
    REQUIRE(h.WaitReadBack(readBacks));
    const auto wire = h.Wire();
    REQUIRE(wire.size() >= 2);
    CHECK(Bytes(wire[0].bytes.begin() + 2, wire[0].bytes.end() - 1) == Bytes{0x01, 0x02});
    CHECK(wire[1].bytes[2] == 0x0F);
    CHECK(h.SentPayloads(0x11).empty());
    h.RunFor(250);
    h.Shutdown();
    emu.Stop();
    CHECK(emu.processor.EqUser()[18] == 12);
    std::lock_guard lock(h.link.ModelMutex());
    CHECK(h.model.masterVolume == 12);  // the read-back shows the processor's value, not the stale edit
}

#endif  // !_WIN32

// The Windows build under wine64: the same path with Winsock, against the
// native emulator (16 outputs, factory state) that the test script started.
// Skipped unless the script named the port; its ctest runs it with --no-skip,
// so a missing emulator fails there instead of passing unseen.
TEST_CASE("links e2e: the program's link against the emulator the test script started" *
          doctest::skip(!ExternalEmulatorPort().has_value())) {
    const auto port = ExternalEmulatorPort();
    REQUIRE_MESSAGE(port.has_value(), "KESTRA_E2E_EMULATOR_PORT names the native emulator's port");
    LinkHarness h(*port);
    h.Start();
    REQUIRE(h.WaitReadBack(0));
    REQUIRE(h.RunUntil([&] { return h.Count(ParamBlock::EqUser3) == 1; }, 3000));
    CHECK(h.model.deviceType == DEVICE_16CH);
    emu::Processor factory;  // what the emulator holds when it starts
    CheckReadBackMatches(h, factory);
    EditsGoOutAsFirstChangedWindows(h);
}

}  // namespace kestra::links_e2e
