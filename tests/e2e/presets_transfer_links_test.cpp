// Whole-device backup and restore through the link's real threads: over TCP
// to the emulator on loopback, and over USB to the emulator behind the fake
// HID device. The Preset Manager's core polls as its dialog does; a cut link
// or a processor gone silent in the middle of a transfer must end it, and the
// next transfer must work once the processor is back. Nothing here waits a
// fixed time: each wait ends when what it waits for has happened, and its
// bound only ends a hung run, so a crowded machine slows the table down but
// never decides it.
#include <doctest/doctest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "link/all_presets.h"
#include "link/file_bytes.h"
#include "link/hid_fake.h"
#include "link/hid_link.h"
#include "link/tcp_link.h"
#include "presets/preset_manager.h"
#include "temp_path.h"
#include "unit/link_test_util.h"
#include "tests/wait_until.h"
#include "tools/emulator/device_kind.h"
#include "tools/emulator/session.h"
#ifndef _WIN32
#include "tools/emulator/posix/tcp_server.h"
#endif

#ifndef _WIN32

namespace kestra {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int CUT_AT = 300;  // the block in the middle where the link goes or the processor falls silent
constexpr int BLOCKS = 706;  // the emulator's firmware date is from 201007 on
// Polls without a block before a transfer counts as silent: while blocks may
// still come the polls are 5 ms apart, so only link threads held up for more
// than 100 s could make a sound transfer look silent; once the processor can
// send nothing more the polls run back to back and use the limit up at once.
constexpr int SILENCE_POLLS = 20000;
constexpr int HUNG_MS = 120000;  // ends a run that hangs, nothing else

struct NoHidEvents : HidLinkEvents {};

// One processor on one link, and the program's link to it.
struct Bench {
    test::LinkFixture f;
    emu::Processor processor;
    LinkKind kind;
    // TCP
    std::unique_ptr<emu::TcpServer> server;
    std::atomic<bool> serverStop{false};
    std::thread serverThread;
    std::unique_ptr<TcpLink> tcp;
    // USB
    FakeHidTransport transport;
    NoHidEvents hidEvents;
    emu::Session session{processor, emu::LinkKind::Hid};
    std::unique_ptr<HidLink> hid;
    std::string usbPath;
    int plugs = 0;

    Bench(LinkKind k, std::vector<emu::FaultRule> faults) : kind(k)
    {
        processor.SetDevice(*emu::FindDeviceKind("16ch"), emu::kDefaultFirmwareDate);
        processor.FillPattern(4);
        if (kind == LinkKind::Tcp) {
            emu::ServerOptions options;
            options.port = 0;
            options.paceMs = 1;
            options.faults = std::move(faults);
            server = std::make_unique<emu::TcpServer>(processor, options, nullptr);
            std::string error;
            REQUIRE(server->Listen(error));
            serverThread = std::thread([this] { server->Run(serverStop); });
            tcp = std::make_unique<TcpLink>(f.link, net::Endpoint{KESTRA_TCP_ADDRESS, server->Port()},
                                            TcpLinkTiming{.reconnectMs = 50, .sendCycleMs = 1, .idlePollMs = 1});
            tcp->Start();
        } else {
            session.SetFaults(std::move(faults));
            hid = std::make_unique<HidLink>(f.link, transport, hidEvents, [] { return 0; },
                                            HidLinkTiming{.holdOffMs = 5, .perInterfaceMs = 1, .pumpCycleMs = 1, .readPollMs = 20});
            Plug();
            hid->Start();
        }
    }
    ~Bench()
    {
        if (tcp) tcp->Stop();
        if (hid) hid->Stop();
        serverStop = true;
        if (serverThread.joinable()) serverThread.join();
    }

    void Plug()
    {
        usbPath = "dsp" + std::to_string(++plugs);
        session.Reconnect();
        auto port = transport.Plug(usbPath, HID_VENDOR_ID, HID_PRODUCT_ID);
        port->SetResponder([this](const HidReport& report, FakeHidPort& p) {
            session.FeedReport(report);  // the pump thread only
            while (session.Pump(1) > 0)
                while (auto reply = session.TakeReport()) p.PushInput(*reply);
        });
    }

    bool LinkUp() const { return f.link.hidConnected == 1 || (tcp && tcp->GetState() != TCP_STATE_CLOSED); }

    // Linked and identified (the firmware date picks the block total). The
    // answer may queue behind replies the processor still paces out for an
    // earlier transfer.
    bool Identified()
    {
        if (!test::WaitUntil([&] { return LinkUp(); }, HUNG_MS)) return false;
        f.link.deviceInfoReceived = 0;
        f.link.SendInfoQuery();
        return test::WaitUntil([&] { return f.link.deviceInfoReceived == 1; }, HUNG_MS);
    }

    // The USB processor that closed its end is pulled out once the program
    // has taken every block it sent; the TCP one has closed its connection
    // itself.
    void CutWhenClosed()
    {
        if (kind != LinkKind::Hid) return;
        CHECK(test::WaitUntil([&] {
            return session.Closed() && (f.link.allPresetsReadBlock == CUT_AT || f.link.allPresetsWriteBlock == CUT_AT);
        }, HUNG_MS));
        transport.Unplug(usbPath);
    }
    void Back()
    {
        if (kind == LinkKind::Hid && !LinkUp()) Plug();
    }
};

// Polls as the dialog's timer does until the transfer ends: 5 ms apart
// while blocks may still come, back to back once silent() says the processor
// can send nothing more.
TransferEnd PollToEnd(PresetManager& manager, const std::function<bool()>& silent = {})
{
    const auto hung = std::chrono::steady_clock::now() + std::chrono::milliseconds(HUNG_MS);
    TransferEnd end = TransferEnd::None;
    while (end == TransferEnd::None && std::chrono::steady_clock::now() < hung) {
        end = manager.Poll();
        if (!silent || !silent()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return end;
}

Bytes Memory(uint8_t seed)
{
    Bytes m(BLOCKS * ALL_PRESETS_BLOCK_BYTES);
    for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i * 13 + seed);
    return m;
}

std::string BackupFileOf(const Bytes& memory, const std::string& name)
{
    const std::string path = test::Utf8Path(test::UniqueTempPath(name));
    REQUIRE(WriteFileBytes(path, AllPresetsFileBytes(BuildAllPresetsText(memory))));
    return path;
}

bool SameBlocks(const Bytes& a, const Bytes& b, int from, int to)
{
    const size_t n = ALL_PRESETS_BLOCK_BYTES;
    return std::equal(a.begin() + from * n, a.begin() + to * n, b.begin() + from * n);
}

std::string Name(LinkKind k) { return k == LinkKind::Tcp ? "TCP" : "USB"; }

// A restore of the file at path under way, past its first `blocks` blocks.
void RestoreUnderWay(Bench& b, PresetManager& manager, const std::string& path, int blocks)
{
    REQUIRE(manager.BeginRestore(path) == TransferEnd::None);
    b.f.link.SendAllPresetsBlock(0);
    REQUIRE(test::WaitUntil([&] { return b.f.link.allPresetsWriteBlock >= blocks; }, HUNG_MS));
}

}  // namespace

TEST_CASE("a backup or restore cut off or met with silence in the middle ends with its report; the next one works")
{
    struct Row {
        const char* what;
        PresetTransfer transfer;
        emu::FaultRule fault;
        StopReason reason;
    };
    const Row rows[] = {
        {"backup, link cut", PresetTransfer::Backup, {emu::FaultKind::Close, 0x11, CUT_AT}, StopReason::LinkLost},
        {"backup, processor silent", PresetTransfer::Backup, {emu::FaultKind::Drop, 0x11, CUT_AT, BLOCKS - CUT_AT},
         StopReason::Silent},
        {"restore, link cut", PresetTransfer::Restore, {emu::FaultKind::Close, 0x12, CUT_AT}, StopReason::LinkLost},
        {"restore, processor silent", PresetTransfer::Restore, {emu::FaultKind::Drop, 0x12, CUT_AT}, StopReason::Silent},
    };
    for (LinkKind kind : {LinkKind::Tcp, LinkKind::Hid}) {
        for (const Row& row : rows) {
            CAPTURE(Name(kind));
            const std::string what = row.what;
            CAPTURE(what);
            Bench b(kind, {row.fault});
            REQUIRE(b.Identified());
            PresetManager manager(b.f.link, [&] { return b.LinkUp(); }, SILENCE_POLLS);
            manager.Open();
            const Bytes old = b.processor.PresetMemory();
            const Bytes restored = Memory(77);
            const std::string restorePath = BackupFileOf(restored, "cut_restore.ini");
            const std::string backupPath = test::Utf8Path(test::UniqueTempPath("cut_backup.ini"));

            const auto start = [&] {
                if (row.transfer == PresetTransfer::Backup) {
                    manager.BeginBackup(backupPath);
                    b.f.link.SendBackupRequest();
                } else {
                    REQUIRE(manager.BeginRestore(restorePath) == TransferEnd::None);
                    b.f.link.SendAllPresetsBlock(0);
                }
            };
            start();
            if (row.reason == StopReason::LinkLost) b.CutWhenClosed();
            // Every reply after the cut-off is dropped: at CUT_AT the count
            // can move no further.
            const auto silentNow = [&] {
                const int count = row.transfer == PresetTransfer::Backup ? b.f.link.allPresetsReadBlock.load()
                                                                          : b.f.link.allPresetsWriteBlock.load();
                return row.reason == StopReason::Silent && count == CUT_AT;
            };
            CHECK(PollToEnd(manager, silentNow) == TransferEnd::Stopped);
            const TransferStop& stop = manager.LastStop();
            CHECK(stop.transfer == row.transfer);
            CHECK(stop.reason == row.reason);
            CHECK(stop.done == CUT_AT);
            CHECK(stop.total == BLOCKS);
            CHECK(manager.State() == PresetTransfer::Idle);
            CHECK(manager.View().enabled[PRESET_RESTORE_ALL]);
            CHECK(manager.View().enabled[PRESET_BACKUP_ALL]);
            CHECK_FALSE(manager.View().barVisible);
            CHECK_FALSE(std::filesystem::exists(backupPath));
            if (row.transfer == PresetTransfer::Restore) {
                // The file's first blocks up to the one cut off, the old rest.
                const Bytes held = b.processor.PresetMemory();
                CHECK(SameBlocks(held, restored, 0, CUT_AT + 1));
                CHECK(SameBlocks(held, old, CUT_AT + 1, BLOCKS));
            }

            b.Back();
            REQUIRE(b.Identified());
            start();
            CHECK(PollToEnd(manager) == TransferEnd::Done);
            if (row.transfer == PresetTransfer::Backup) {
                const auto written = ReadFileBytes(backupPath);
                REQUIRE(written);
                CHECK(*written == AllPresetsFileBytes(BuildAllPresetsText(b.processor.PresetMemory())));
            } else {
                CHECK(b.processor.PresetMemory() == restored);
            }
            std::filesystem::remove(backupPath);
            std::filesystem::remove(restorePath);
        }
    }
}

TEST_CASE("a restore sends the bytes it checked to the end, whatever becomes of its file on the way")
{
    struct Row {
        const char* what;
        int after;  // blocks acknowledged before the file changes
        std::function<void(const std::string&)> change;
    };
    const Row rows[] = {
        {"deleted", 10, [](const std::string& path) { std::filesystem::remove(path); }},
        {"saved again as another backup", 257,
         [](const std::string& path) { REQUIRE(WriteFileBytes(path, AllPresetsFileBytes(BuildAllPresetsText(Memory(2))))); }},
    };
    for (LinkKind kind : {LinkKind::Tcp, LinkKind::Hid}) {
        for (const Row& row : rows) {
            CAPTURE(Name(kind));
            CAPTURE(row.what);
            Bench b(kind, {});
            REQUIRE(b.Identified());
            PresetManager manager(b.f.link, [&] { return b.LinkUp(); }, SILENCE_POLLS);
            manager.Open();
            const Bytes first = Memory(1);
            const std::string path = BackupFileOf(first, "changed_on_disk.ini");
            RestoreUnderWay(b, manager, path, row.after);
            row.change(path);
            CHECK(PollToEnd(manager) == TransferEnd::Done);
            CHECK(b.processor.restoreBlocksStored == BLOCKS);
            CHECK(b.processor.PresetMemory() == first);
            std::filesystem::remove(path);
        }
    }
}

TEST_CASE("a second restore started during one ends the first: one chain of blocks goes out")
{
    for (LinkKind kind : {LinkKind::Tcp, LinkKind::Hid}) {
        CAPTURE(Name(kind));
        Bench b(kind, {});
        REQUIRE(b.Identified());
        PresetManager manager(b.f.link, [&] { return b.LinkUp(); }, SILENCE_POLLS);
        manager.Open();
        const Bytes first = Memory(1), second = Memory(2);
        const std::string firstPath = BackupFileOf(first, "first.ini");
        const std::string secondPath = BackupFileOf(second, "second.ini");
        RestoreUnderWay(b, manager, firstPath, 100);
        REQUIRE(manager.BeginRestore(secondPath) == TransferEnd::None);
        const int storedBefore = b.processor.restoreBlocksStored;
        b.f.link.SendAllPresetsBlock(0);
        CHECK(PollToEnd(manager) == TransferEnd::Done);
        // Two chains would store more than the second file's blocks and the
        // one the first had in flight.
        CHECK(b.processor.restoreBlocksStored - storedBefore <= BLOCKS + 1);
        CHECK(b.processor.PresetMemory() == second);
        std::filesystem::remove(firstPath);
        std::filesystem::remove(secondPath);
    }
}

}  // namespace kestra

#endif
