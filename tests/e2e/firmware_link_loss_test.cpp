// A firmware update whose processor goes away in the middle, over both links:
// the TCP link against the emulator on loopback, the USB link against the
// fake device with the emulated processor behind it. The update must end
// with its own message (never as done), keep its image, and leave the
// program listening: the processor back in normal mode is read back, back in
// update mode it gets the whole image again.
#include <doctest/doctest.h>

#ifndef _WIN32

#include <filesystem>
#include <fstream>

#include "presets/firmware_update.h"
#include "res/resource.h"
#include "temp_path.h"
#include "tests/e2e/links_emulator.h"
#include "tests/e2e/update_window.h"

namespace kestra::links_e2e {

namespace {

constexpr int STALL_MS = 1500;
constexpr int BLOCKS = 20;


enum class Cut { LinkLost, Silent };
struct Row {
    LinkKind link;
    Cut cut;
    bool backInUpdateMode;
};

void CutAndComeBack(const Row& row) {
    const bool usb = row.link == LinkKind::Hid;
    const size_t blockSize = usb ? FW_BLOCK_HID : FW_BLOCK_TCP;
    const std::vector<uint8_t> image = Image(blockSize, BLOCKS);
    const auto path = test::UniqueTempPath("system_Jorra.img");
    std::filesystem::create_directories(path);
    const auto file = path / "system_Jorra.img";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());

    // Whichever processor the row uses; the other stays unplugged.
    InProcessEmulator emu("16ch");
    REQUIRE(emu.Start());
    const uint16_t port = emu.Port();
    UpdateWindow w(port, STALL_MS);
    UsbProcessor dsp(w.transport);
    const std::vector<emu::FaultRule> silent = {{emu::FaultKind::Drop, 0xFF, 8, 0}};
    if (usb) {
        emu.Stop();
        if (row.cut == Cut::Silent) dsp.session.SetFaults(silent);
        dsp.Plug();
        w.hid.Start();
    } else {
        if (row.cut == Cut::Silent) REQUIRE(emu.Start(port, silent));
        w.Start();
    }
    auto holds = [&](auto f) {
        if (usb) return dsp.With([&](emu::Processor& p, emu::Session&) { return f(p); });
        return f(emu.processor);  // read only while the emulator is stopped
    };
    // The processor goes, or comes back as the row says.
    auto goAway = [&] {
        if (usb) dsp.Unplug(); else emu.Stop();
    };
    auto comeBack = [&] {
        if (usb) {
            dsp.With([&](emu::Processor& p, emu::Session& s) {
                s.SetFaults({});
                p.SetBootMode(row.backInUpdateMode);
                return 0;
            });
            dsp.Plug();
        } else {
            emu.processor.SetBootMode(row.backInUpdateMode);
            REQUIRE(emu.Start(port));
        }
    };

    REQUIRE(w.WaitReadBack(0));
    const int readBacks = w.Count(ParamBlock::EqUser2);

    bool cut = false;
    w.idle = [&] {
        if (usb) dsp.Follow();
        if (row.cut == Cut::LinkLost && !cut && w.link.fwUpdateMode && w.link.progress.load() >= 400 &&
            w.link.progress.load() < 1000) {
            cut = true;
            goAway();
        }
    };
    w.onMessage = [&](unsigned message) {
        // The end state while the user reads the message.
        if (row.cut == Cut::Silent) {
            CHECK(message == unsigned{IDS_FW_STALLED});
            CHECK(w.update.State() == FirmwareUpdateState::Stalled);
            // Restarting the processor, as the message asks, cuts the link.
            goAway();
            REQUIRE(w.RunUntil([&] { return w.link.fwUpdateMode == 0; }, 5000));
        } else {
            CHECK(message == unsigned{IDS_FW_LINK_LOST});
        }
        CHECK(w.update.State() == FirmwareUpdateState::Interrupted);
        CHECK(w.link.fwUpdateMode == 0);
        CHECK(w.link.fwInterrupted == 1);
        CHECK(w.link.progressEnd == ProgressEnd::LinkLost);
        CHECK(w.link.HasFirmwareImage());
        holds([&](emu::Processor& p) {
            CHECK(p.Firmware().result == emu::FirmwareResult::Transferring);
            CHECK(p.Firmware().data.size() >= 8 * blockSize);
            CHECK(p.Firmware().data.size() < (BLOCKS - 1) * blockSize);
            CHECK(p.Firmware().updatesCompleted == 0);
            return 0;
        });
        // The message box's own loop keeps the timers running while the user
        // reads it: the link poll sees the processor gone before it returns.
        REQUIRE(w.RunUntil([&] { return w.timers.readBack().ReadBackState() == 0; }, 5000));
        comeBack();
    };

    const FirmwareImportResult imported = w.update.Import(test::Utf8Path(file));
    REQUIRE(imported.outcome == FirmwareImportOutcome::Accepted);
    REQUIRE_MESSAGE(w.RunUntil([&] { return !w.messages.empty(); }, 30000), "the update never ended");

    if (row.backInUpdateMode) {
        // The announcement starts the update again with the image held,
        // to the end; the processor restarts in normal mode and is read back.
        const bool done = w.RunUntil([&] { return w.update.State() == FirmwareUpdateState::Done; }, 30000);
        INFO("state " << int(w.update.State()) << ", updates begun " << w.updatesBegun << ", messages "
                      << w.messages.size());
        REQUIRE_MESSAGE(done,
                        "the update never started again and ended");
        CHECK(w.updatesBegun == 2);
        CHECK(w.link.progressEnd == ProgressEnd::Done);
        CHECK_FALSE(w.link.HasFirmwareImage());
        REQUIRE_MESSAGE(w.WaitReadBack(readBacks), "no read-back after the update");
        if (!usb) emu.Stop();
        holds([&](emu::Processor& p) {
            CHECK(p.Firmware().result == emu::FirmwareResult::Ok);
            CHECK(p.Firmware().updatesCompleted == 1);
            CHECK(p.Firmware().checksum == image.back());
            CHECK(std::equal(image.begin(), image.end() - 1, p.Firmware().data.begin()));
            CHECK(p.Firmware().firmwareLength == image.size() - 1);
            return 0;
        });
    } else {
        // Normal mode: nothing is dropped, the processor is read back as
        // after any connection, and the image waits for the next try.
        REQUIRE_MESSAGE(w.WaitReadBack(readBacks), "the processor back in normal mode was never read back");
        CHECK(w.updatesBegun == 1);
        CHECK(w.link.fwUpdateMode == 0);
        CHECK(w.update.State() == FirmwareUpdateState::Interrupted);
        CHECK(w.link.HasFirmwareImage());
        if (!usb) emu.Stop();
        holds([&](emu::Processor& p) {
            CHECK(p.Firmware().updatesCompleted == 0);
            return 0;
        });
    }
    CHECK(w.messages.size() == 1);
    w.idle = nullptr;
    w.Shutdown();
    w.hid.Stop();
    emu.Stop();
    std::filesystem::remove_all(path);
}

}  // namespace

TEST_CASE("A firmware update cut in the middle ends with its message, keeps the image and hears the processor again") {
    for (LinkKind link : {LinkKind::Tcp, LinkKind::Hid})
        for (Cut cut : {Cut::LinkLost, Cut::Silent})
            for (bool back : {false, true}) {
                const std::string name = std::string(link == LinkKind::Hid ? "usb" : "tcp") +
                                         (cut == Cut::Silent ? " - processor silent" : " - link lost") +
                                         (back ? " - back in update mode" : " - back in normal mode");
                SUBCASE(name.c_str()) { CutAndComeBack({link, cut, back}); }
            }
}

TEST_CASE("An update that ends with the processor still on its connection: read back, and edits reach it again") {
    // A processor that enters its update mode on the connection it has (it
    // answers 0x14 with reply 254 over USB, as it does over TCP) and takes
    // its new firmware without a restart: the device never leaves the bus.
    constexpr int RESTART_TICKS = 100;  // the wait for the drop, shortened for the test
    const ImageFile file(Image(FW_BLOCK_HID, BLOCKS));
    UpdateWindow w(0, STALL_MS, RESTART_TICKS);
    UsbProcessor dsp(w.transport);
    dsp.restartsAfterUpdate = false;
    dsp.With([](emu::Processor& p, emu::Session&) {
        p.SetHidBootReply(true);
        return 0;
    });
    dsp.Plug();
    w.hid.Start();
    REQUIRE(w.WaitReadBack(0));
    const int readBacks = w.Count(ParamBlock::EqUser2);
    const int dialogs = w.ProgressDialogs();
    const uint64_t connection = w.link.connection.load();

    const FirmwareImportResult imported = w.update.Import(file.Path());
    REQUIRE(imported.outcome == FirmwareImportOutcome::Accepted);
    if (imported.stopWriter) w.StopTimer(TIMER_WINDOW_WRITER);  // as the window does
    REQUIRE(w.RunUntil(
        [&] { return dsp.With([](emu::Processor& p, emu::Session&) { return p.Firmware().updatesCompleted == 1; }); },
        60000));
    CHECK(w.link.progressEnd == ProgressEnd::Done);

    REQUIRE_MESSAGE(w.WaitReadBack(readBacks, 60000), "the processor that stayed connected was never read back");
    CHECK(w.ProgressDialogs() == dialogs + 1);
    CHECK(w.link.connection.load() == connection);  // all on the one connection

    const auto held = [&] {
        return dsp.With([](emu::Processor& p, emu::Session&) { return Bytes(p.EqUser().begin(), p.EqUser().end()); });
    };
    const Bytes before = held();
    w.Edit([](Model& m) { m.channelGain[1] = m.channelGain[1] == 200 ? 201 : 200; });
    CHECK_MESSAGE(w.RunUntil(
                      [&] {
                          std::lock_guard lock(w.link.ModelMutex());
                          const Bytes now = held();
                          return now != before && std::equal(now.begin(), now.end(), w.model.eqUserSent);
                      },
                      60000),
                  "an edit after the update never reached the processor");
}

}  // namespace kestra::links_e2e

#endif
