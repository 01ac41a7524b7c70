// A link that closes and is up again before the window thread looks: the
// read-back, a firmware update, a backup and a restore running on it must each
// end as lost, over both links, and the processor on the new connection must
// be read back. The window thread is held while the link goes and comes back,
// as a busy machine or a slow paint holds it, so no tick ever finds the link
// down.
#include <doctest/doctest.h>

#ifndef _WIN32

#include <filesystem>
#include <string>

#include "link/all_presets.h"
#include "link/file_bytes.h"
#include "presets/preset_manager.h"
#include "res/resource.h"
#include "temp_path.h"
#include "tests/e2e/links_emulator.h"
#include "tests/e2e/update_window.h"
#include "tests/wait_until.h"

namespace kestra::links_e2e {

namespace {

constexpr int HUNG_MS = 60000;           // ends a run that hangs, nothing else
constexpr int SILENCE_POLLS = 1000000;   // the processor's silence never ends a transfer here
constexpr int CUT_AT = 100;              // backup and restore: blocks before the cut

enum class Transfer { ReadBack, Update, Backup, Restore };

const char* Name(Transfer t) {
    switch (t) {
    case Transfer::ReadBack: return "read-back";
    case Transfer::Update: return "firmware update";
    case Transfer::Backup: return "backup";
    case Transfer::Restore: return "restore";
    }
    return "";
}

void LoseBetweenTicks(LinkKind kind, Transfer transfer) {
    const bool usb = kind == LinkKind::Hid;
    // A backup's blocks may all be in the program's hands before it has
    // counted the first hundred: the processor sends no more than those, so
    // the cut always meets a backup that cannot end by itself.
    std::vector<emu::FaultRule> faults;
    if (transfer == Transfer::Backup)
        faults.push_back({.kind = emu::FaultKind::Drop, .code = REPLY_BACKUP_BLOCK, .nth = CUT_AT, .count = 0});
    InProcessEmulator emu("16ch");
    REQUIRE(emu.Start(0, faults));
    const uint16_t port = emu.Port();
    UpdateWindow w(port, HUNG_MS);
    UsbProcessor dsp(w.transport);
    dsp.session.SetFaults(faults);
    if (usb) {
        emu.Stop();
        dsp.Plug();
        w.hid.Start();
    } else {
        w.Start();
    }
    PresetManager manager(w.link, [&] { return w.timers.readBack().LinkUp(); }, SILENCE_POLLS);
    manager.Open();
    const ImageFile image(Image(usb ? FW_BLOCK_HID : FW_BLOCK_TCP, 40));
    std::vector<uint8_t> memory(ALL_PRESETS_MAX_BLOCKS * ALL_PRESETS_BLOCK_BYTES);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 5 + 1);
    const std::string restorePath = test::Utf8Path(test::UniqueTempPath("between_ticks.ini"));
    REQUIRE(WriteFileBytes(restorePath, AllPresetsFileBytes(BuildAllPresetsText(memory))));
    const std::string backupPath = test::Utf8Path(test::UniqueTempPath("between_ticks_backup.ini"));

    // The processor goes and comes back in normal mode while this thread,
    // the window's, runs no tick, handles no message and polls nothing.
    bool cut = false;
    const auto cutAndBack = [&] {
        cut = true;
        const uint64_t connections = w.tcp.Connections();
        if (usb) {
            dsp.Unplug();
            dsp.With([](emu::Processor& p, emu::Session&) {
                p.SetBootMode(false);
                return 0;
            });
            dsp.Plug();
        } else {
            emu.Stop();
            emu.processor.SetBootMode(false);
            REQUIRE(emu.Start(port));
        }
        // Up again on the new connection: the new device open, or the next
        // TCP connection made.
        REQUIRE(test::WaitUntil(
            [&] {
                return usb ? w.link.hidConnected == 1 && w.hid.DevicePath() == dsp.Path()
                           : w.tcp.Connections() > connections && w.tcp.GetState() != TCP_STATE_CLOSED;
            },
            HUNG_MS));
    };
    TransferEnd managerEnd = TransferEnd::None;
    w.idle = [&] {
        if (usb && !cut) dsp.Follow();
        if (manager.State() != PresetTransfer::Idle) managerEnd = manager.Poll();
        if (cut) return;
        const bool midway = [&] {
            switch (transfer) {
            case Transfer::ReadBack: return w.ProgressDialogs() == 1 && w.link.progress.load() < 1000;
            case Transfer::Update:
                return w.link.fwUpdateMode.load() == 1 && w.link.progress.load() >= 300 && w.link.progress.load() < 1000;
            case Transfer::Backup: return w.link.allPresetsReadBlock.load() >= CUT_AT;
            case Transfer::Restore: return w.link.allPresetsWriteBlock.load() >= CUT_AT;
            }
            return false;
        }();
        if (midway) cutAndBack();
    };

    int readBacks = 0;
    if (transfer != Transfer::ReadBack) {
        REQUIRE(w.WaitReadBack(0, HUNG_MS));
        readBacks = w.Count(ParamBlock::EqUser2);
    }
    // The read-back's dialog is the one the cut ends.
    const int dialogs = transfer == Transfer::ReadBack ? 1 : w.ProgressDialogs();
    switch (transfer) {
    case Transfer::ReadBack: break;
    case Transfer::Update:
        REQUIRE(w.update.Import(image.Path()).outcome == FirmwareImportOutcome::Accepted);
        break;
    case Transfer::Backup:
        manager.BeginBackup(backupPath);
        w.link.SendBackupRequest();
        break;
    case Transfer::Restore:
        REQUIRE(manager.BeginRestore(restorePath) == TransferEnd::None);
        w.link.SendAllPresetsBlock(0);
        break;
    }
    REQUIRE_MESSAGE(w.RunUntil([&] { return cut; }, HUNG_MS), "the transfer never got under way");

    // Ended as lost, on the first look after the window thread is back.
    switch (transfer) {
    case Transfer::ReadBack:
    case Transfer::Update:
        REQUIRE(w.RunUntil([&] { return w.link.progress.load() >= 1000; }, HUNG_MS));
        CHECK(w.link.progressEnd == ProgressEnd::LinkLost);
        break;
    case Transfer::Backup:
    case Transfer::Restore:
        REQUIRE(w.RunUntil([&] { return managerEnd != TransferEnd::None; }, HUNG_MS));
        CHECK(managerEnd == TransferEnd::Stopped);
        CHECK(manager.LastStop().reason == StopReason::LinkLost);
        CHECK(manager.LastStop().done >= CUT_AT);
        CHECK(manager.LastStop().done < ALL_PRESETS_MAX_BLOCKS);
        break;
    }
    if (transfer == Transfer::Update) {
        REQUIRE(w.RunUntil([&] { return !w.messages.empty(); }, HUNG_MS));
        CHECK(w.messages == std::vector<unsigned>{IDS_FW_LINK_LOST});
        CHECK(w.link.fwUpdateMode == 0);
        CHECK(w.link.HasFirmwareImage());
    }
    // The processor on the new connection is read back behind a dialog of
    // its own, as after any connection.
    CHECK_MESSAGE(w.WaitReadBack(readBacks, HUNG_MS), "the new connection was never read back");
    CHECK(w.ProgressDialogs() == dialogs + 1);
    CHECK_FALSE(std::filesystem::exists(backupPath));
    w.idle = nullptr;
    w.Shutdown();
    w.hid.Stop();
    emu.Stop();
    std::filesystem::remove(restorePath);
}

}  // namespace

TEST_CASE("A link that closes and comes back between two looks of the window thread ends the transfer on it as lost") {
    for (LinkKind kind : {LinkKind::Tcp, LinkKind::Hid})
        for (Transfer transfer : {Transfer::ReadBack, Transfer::Update, Transfer::Backup, Transfer::Restore}) {
            const std::string name = std::string(kind == LinkKind::Hid ? "usb - " : "tcp - ") + Name(transfer);
            SUBCASE(name.c_str()) { LoseBetweenTicks(kind, transfer); }
        }
}

}  // namespace kestra::links_e2e

#endif
