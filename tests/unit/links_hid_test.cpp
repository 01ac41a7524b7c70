// The USB HID link over the fake transport: which device the discovery takes,
// reports both ways through the link's threads (the emulated processor
// answering behind the fake device), removal and the update-mode product id.
#include <doctest/doctest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "link/hid_fake.h"
#include "link/hid_link.h"
#include "tools/emulator/session.h"
#include "tests/wait_until.h"
#include "unit/link_test_util.h"

namespace kestra {

namespace {

constexpr uint16_t WINE_VENDOR = 0x845E;  // Wine's own virtual mouse and keyboard

struct RecordingHidEvents : HidLinkEvents {
    std::atomic<int> unexpected{0}, bootModes{0}, removed{0};
    void OnUnexpectedProductId(uint16_t) override { ++unexpected; }
    void OnBootMode() override { ++bootModes; }
    void OnRemoved() override { ++removed; }
};

struct HidFixture : test::LinkFixture {
    FakeHidTransport transport;
    RecordingHidEvents hidEvents;
    int tcpState = 0;
    HidLink hid{link, transport, hidEvents, [this] { return tcpState; },
                HidLinkTiming{.holdOffMs = 5, .perInterfaceMs = 1, .pumpCycleMs = 1, .readPollMs = 20}};

    template <typename P>
    static bool WaitFor(P pred, int ms = 3000) {
        return test::WaitUntil(pred, ms);
    }
    void QueueStaleReports() {
        const uint8_t p[] = {0x01, 0x02};
        link.QueueHidReport(p);
        HidReport r{};
        EncodeHidReport(p, r);
        link.ReceiveHidReport(r);
    }
};

}  // namespace

TEST_CASE("links hid: discovery opens the processor only, then publishes it with clean rings") {
    HidFixture f;
    auto mouse = f.transport.Plug("\\\\?\\hid#vid_845e&pid_0001#mouse", WINE_VENDOR, 0x0001);
    auto other = f.transport.Plug("\\\\?\\hid#vid_1234&pid_5678#x", 0x1234, HID_PRODUCT_ID);
    auto dsp = f.transport.Plug("\\\\?\\hid#vid_dsp#normal", HID_VENDOR_ID, HID_PRODUCT_ID);
    f.QueueStaleReports();

    f.tcpState = 1;  // the TCP link holds the field: no search at all
    CHECK_FALSE(f.hid.DiscoveryPass());
    CHECK(f.transport.EnumerateCount() == 0);

    f.tcpState = 0;
    REQUIRE(f.hid.DiscoveryPass());
    CHECK(f.link.hidConnected == 1);
    CHECK(f.hid.DevicePath() == dsp->Info().path);
    CHECK_FALSE(f.hid.InBootMode());
    CHECK(mouse->OpenCount() == 0);
    CHECK(other->OpenCount() == 0);
    CHECK(dsp->OpenCount() == 1);
    CHECK(f.link.hidTx.Empty());
    CHECK(f.link.hidRx.Empty());
    CHECK(f.hidEvents.bootModes == 0);
    CHECK_FALSE(f.hid.DiscoveryPass());  // linked: no further search
}

TEST_CASE("links hid: the update-mode product id, an unknown product id and a failing open") {
    SUBCASE("update mode: opened, boot mode reported once, the rings keep their entries") {
        HidFixture f;
        f.transport.Plug("boot", HID_VENDOR_ID, HID_PRODUCT_ID_BOOT);
        f.QueueStaleReports();
        REQUIRE(f.hid.DiscoveryPass());
        CHECK(f.hid.InBootMode());
        CHECK(f.hidEvents.bootModes == 1);
        CHECK(f.link.hidTx.Pending() == 1);
        CHECK(f.link.hidRx.Pending() == 1);
    }
    SUBCASE("another product id of the processor's vendor: reported once, never opened") {
        HidFixture f;
        auto odd = f.transport.Plug("odd", HID_VENDOR_ID, 0x0042);
        CHECK_FALSE(f.hid.DiscoveryPass());
        CHECK_FALSE(f.hid.DiscoveryPass());
        CHECK(f.hidEvents.unexpected == 1);
        CHECK(odd->OpenCount() == 0);
        CHECK(f.link.hidConnected == 0);
    }
    SUBCASE("a device that cannot be opened does not count as linked") {
        HidFixture f;
        auto dsp = f.transport.Plug("dsp", HID_VENDOR_ID, HID_PRODUCT_ID);
        dsp->SetOpenFails(true);
        CHECK_FALSE(f.hid.DiscoveryPass());
        CHECK(f.link.hidConnected == 0);
        dsp->SetOpenFails(false);
        CHECK(f.hid.DiscoveryPass());
    }
}

TEST_CASE("links hid: I/O that keeps failing rests between tries and loses no report") {
    HidFixture f;
    auto dsp = f.transport.Plug("dsp", HID_VENDOR_ID, HID_PRODUCT_ID);
    f.hid.Start();
    REQUIRE(f.WaitFor([&] { return f.link.hidConnected == 1; }));
    dsp->SetIoFails(true);
    f.link.SendInfoQuery();
    REQUIRE(f.WaitFor([&] { return dsp->FailedIoCount() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Resting a cycle after each failure makes a few hundred tries at most;
    // a loop that retried at once would make hundreds of thousands.
    CHECK(dsp->FailedIoCount() < 2000);
    CHECK(f.link.hidConnected == 1);
    dsp->SetIoFails(false);
    REQUIRE(dsp->WaitWritten(1, 3000));
    CHECK(dsp->Written()[0][2] == 0x01);
    f.hid.Stop();
}

TEST_CASE("links hid: reports both ways through the link's threads, with the emulated processor behind the device") {
    HidFixture f;
    emu::Processor processor;  // 16 outputs
    emu::Session session(processor, emu::LinkKind::Hid);
    auto dsp = f.transport.Plug("dsp", HID_VENDOR_ID, HID_PRODUCT_ID);
    dsp->SetResponder([&](const HidReport& report, FakeHidPort& port) {
        session.FeedReport(report);  // on the pump thread only
        while (session.Pump(1) > 0)
            while (auto reply = session.TakeReport()) port.PushInput(*reply);
    });
    f.hid.Start();
    REQUIRE(f.WaitFor([&] { return f.link.hidConnected == 1; }));

    f.link.SendInfoQuery();  // goes out as a HidReport now that USB is open
    REQUIRE(f.WaitFor([&] { return f.link.deviceInfoReceived == 1; }));
    CHECK(f.link.serialTx.Empty());
    f.link.RequestEqUser(0);
    REQUIRE(f.WaitFor([&] { return f.link.progress == 1000; }));  // the last chunk
    f.hid.Stop();
    CHECK(std::count(f.events.blocks.begin(), f.events.blocks.end(), ParamBlock::EqUser) == 1);

    const auto written = dsp->Written();
    REQUIRE(written.size() == 2);
    CHECK(written[0][0] == 0);  // report id
    CHECK(test::Bytes(written[0].begin() + 1, written[0].begin() + 5) == test::Bytes{0x02, 0x01, 0x02, 0x03});
    CHECK(written[1][2] == 0x0F);
    CHECK(f.model.deviceType == DEVICE_16CH);
    CHECK(std::equal(processor.EqUser().begin(), processor.EqUser().end(), f.model.eqUserSent));
    CHECK(f.link.progress == 1000);
    CHECK(dsp->OpenHandles() == 0);  // Stop let go of the device
}

TEST_CASE("links hid: removal closes the open device once its threads let go, and ends a transfer") {
    struct Case { const char* how; };
    for (const Case c : {Case{"notice"}, Case{"unplugged"}}) {
        CAPTURE(c.how);
        HidFixture f;
        auto dsp = f.transport.Plug("\\\\?\\HID#Vid_DSP#Normal", HID_VENDOR_ID, HID_PRODUCT_ID);
        f.hid.Start();
        REQUIRE(f.WaitFor([&] { return f.link.hidConnected == 1; }));
        f.link.deviceInfoReceived = 1;
        f.link.StartProgress(f.link.connection.load());  // a transfer runs on this device

        CHECK_FALSE(f.hid.OnDeviceRemoved("\\\\?\\hid#other#device"));
        CHECK(f.link.hidConnected == 1);
        if (std::string(c.how) == "notice") {
            CHECK(f.hid.OnDeviceRemoved("\\\\?\\hid#vid_dsp#normal"));  // reported in other letter case
            f.transport.Unplug(dsp->Info().path);
        } else {
            f.transport.Unplug(dsp->Info().path);  // the read thread finds it gone
        }
        REQUIRE(f.WaitFor([&] { return f.link.hidConnected == 0 && dsp->OpenHandles() == 0; }));
        CHECK(dsp->ClosedOn() != std::this_thread::get_id());  // a link thread closed it, not the notice
        CHECK(f.link.progress == 1000);
        CHECK(f.link.progressEnd == ProgressEnd::LinkLost);
        CHECK(f.link.deviceInfoReceived == 0);
        CHECK(f.hidEvents.removed == 1);
        CHECK_FALSE(f.hid.OnDeviceRemoved(dsp->Info().path));  // nothing open: nothing happens

        // The next device in normal mode starts with clean rings: a report
        // queued for the old one never reaches it.
        const uint8_t stale[] = {0x77};
        f.link.QueueHidReport(stale);
        auto next = f.transport.Plug("next", HID_VENDOR_ID, HID_PRODUCT_ID);
        REQUIRE(f.WaitFor([&] { return f.link.hidConnected == 1; }));
        f.link.SendInfoQuery();
        REQUIRE(next->WaitWritten(1, 2000));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        f.hid.Stop();
        const auto written = next->Written();
        REQUIRE(written.size() == 1);
        CHECK(written[0][2] == 0x01);
    }
}

}  // namespace kestra
