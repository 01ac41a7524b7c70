/*
 * Exercises the preset manager's whole-file restore and backup against the simulated link of
 * LinkFixture, with the test playing the processor: it answers each block the link sends with an
 * acknowledgement, then polls the manager. BackupFile builds backup text whose data byte i is (i *
 * 7) & 0xFF, so any block's first byte can be predicted from its number. Manager sets the firmware
 * date before Open. Each transfer goes BeginRestore or BeginBackup, then a send on the link, then
 * Poll until it returns something other than TransferEnd::None. File removes its temporary file
 * when it leaves scope.
 */
#include <doctest/doctest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "link_test_util.h"
#include "presets/all_presets_file.h"
#include "link/file_bytes.h"
#include "presets/preset_manager.h"
#include "temp_path.h"

using namespace kestra;
using namespace kestra::test;

namespace {

// A backup of `blocks` blocks whose byte i is (i * 7) & 0xFF, with line 1
// saying `lineCount` (0: the true one) and line `badLine` holding `bad`.
Bytes BackupFile(int blocks, long lineCount = 0, int badLine = -1, const std::string& bad = "")
{
    std::string t = "2\r\n" + std::to_string(lineCount ? lineCount : AllPresetsLineCount(blocks)) + "\r\n";
    for (int i = 0; i < 32 * blocks; ++i) t += (i + 2 == badLine ? bad : std::to_string((i * 7) & 0xFF)) + "\r\n";
    return AllPresetsFileBytes(t);
}

struct File {
    std::filesystem::path path;
    File(const Bytes& bytes, const std::string& name) : path(UniqueTempPath(name)) { WriteFileBytes(path.string(), bytes); }
    // std::filesystem::remove returns false without throwing when the path is already gone, so
    // rows that delete or move the file still leave a quiet destructor.
    ~File() { std::filesystem::remove(path); }
};

struct Manager : LinkFixture {
    // The LinkFixture base is built before this member, so link already exists when the manager is
    // constructed on it.
    PresetManager manager{link};
    explicit Manager(int firmwareDate)
    {
        // The date goes into the model before Open, since the button test expects what Open shows
        // to follow the date.
        model.firmwareDate = firmwareDate;
        manager.Open();
    }
    // A restore of the file begun, its first `blocks` blocks acknowledged
    // with a poll after each.
    void RestoreUnderWay(const std::filesystem::path& path, int blocks)
    {
        // On return, block `blocks` has been sent and is still unacknowledged. Each pass finds
        // exactly one payload in flight, acknowledges it and polls, and the tests below rely on
        // that last block still being in flight.
        REQUIRE(manager.BeginRestore(path.string()) == TransferEnd::None);
        // The first block goes out through the link's own call, in the main window's place; from
        // then on the acknowledgements drive the chain.
        link.SendAllPresetsBlock(0);
        for (int b = 0; b < blocks; ++b) {
            const auto sent = SentPayloads(link);
            REQUIRE(sent.size() == 1);
            // The acknowledgement is 0x12 followed by the block number's two bytes as they were
            // sent, low byte at index 1 and high byte at index 2.
            ReplyTcp(link, Bytes{0x12, sent[0][1], sent[0][2]});
            CHECK(manager.Poll() == TransferEnd::None);
        }
    }
    // The processor: acknowledges every block sent until the chain stops,
    // the Preset Manager polling after each.
    std::vector<Bytes> RunRestore(TransferEnd& end, int pollEvery = 1)
    {
        std::vector<Bytes> blocks;
        link.SendAllPresetsBlock(0);
        end = TransferEnd::None;
        // The 2000-pass bound is above the 706 blocks of the longest file, so only a chain that
        // never ends reaches it; end then stays None and the caller's check for Done fails.
        for (int i = 0; end == TransferEnd::None && i < 2000; ++i) {
            const auto sent = SentPayloads(link);
            // Every payload found since the last look is recorded and acknowledged, however many
            // there are.
            for (const Bytes& p : sent) {
                blocks.push_back(p);
                ReplyTcp(link, Bytes{0x12, p[1], p[2]});
            }
            // With pollEvery above 1, the manager is polled only on every pollEvery-th pass and on
            // any pass where nothing new was sent, so a chain that waits on a poll cannot stall
            // the loop.
            if (i % pollEvery == 0 || sent.empty()) end = manager.Poll();
        }
        return blocks;
    }
};

}  // namespace

TEST_CASE("restore check: the header fits the firmware and every declared block is whole")
{
    struct Case {
        const char* name;
        int firmwareDate;
        Bytes file;
        int blocks;  // 0: refused
    };
    const Case cases[] = {
        {"191013, 16706", 191013, BackupFile(522), 522},
        {"191013, 21698", 191013, BackupFile(678), 0},
        {"191014, 16706", 191014, BackupFile(522), 0},
        {"191014, 22594", 191014, BackupFile(706), 706},
        {"201007, 21698", 201007, BackupFile(678), 678},
        {"empty", 201007, Bytes{}, 0},
        {"line 0 only", 201007, AllPresetsFileBytes("2\r\n"), 0},
        {"line 0 is 3", 201007, AllPresetsFileBytes("3\r\n21698\r\n"), 0},
        {"256 in block 400", 201007, BackupFile(678, 0, 2 + 32 * 400 + 5, "256"), 0},
        {"-1 in block 0", 201007, BackupFile(678, 0, 2, "-1"), 0},
        {"no number in the last line", 201007, BackupFile(678, 0, 1 + 32 * 678, "x"), 0},
        {"a 50-unit data line", 201007, BackupFile(678, 0, 40, std::string(49, ' ') + "1"), 0},
        {"22594 over 700 blocks", 201007, BackupFile(700, 22594), 0},
        {"22594 over 700 blocks, older firmware", 191014, BackupFile(700, 22594), 0},
        {"lines after the last block are not read", 201007, [] {
             Bytes f = BackupFile(678);
             // The file's last two bytes are dropped before the junk lines are appended, so the
             // junk follows the last block's text directly.
             f.resize(f.size() - 2);
             const Bytes tail = AllPresetsFileBytes("junk\r\n999\r\n");
             f.insert(f.end(), tail.begin(), tail.end());
             return f;
         }(), 678},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A refused file reports 0 blocks, so accepted and blocks agree on every row.
        const AllPresetsCheck check = CheckAllPresetsFile(c.file, c.firmwareDate);
        CHECK(check.accepted == (c.blocks != 0));
        CHECK(check.blocks == c.blocks);
    }
}

// Four buttons stay enabled at every date. Delete, restore-all and backup-all are off at 190910
// and on from 190911. The bar's range is the processor's block total: 522 at both older dates and
// 706 at 211212. An idle manager hides the bar.
TEST_CASE("Preset Manager buttons by firmware date")
{
    struct Case {
        int firmwareDate;
        bool transfers;
        int total;
    };
    for (const Case c : {Case{190910, false, 522}, Case{190911, true, 522}, Case{211212, true, 706}}) {
        CAPTURE(c.firmwareDate);
        Manager f(c.firmwareDate);
        const auto& e = f.manager.View().enabled;
        for (int a : {PRESET_LOAD_FROM_DEVICE, PRESET_SAVE_TO_DEVICE, PRESET_LOAD_FROM_PC, PRESET_SAVE_TO_PC}) CHECK(e[a]);
        for (int a : {PRESET_DELETE_ON_DEVICE, PRESET_RESTORE_ALL, PRESET_BACKUP_ALL}) CHECK(e[a] == c.transfers);
        CHECK(f.manager.View().barRange == c.total);
        CHECK_FALSE(f.manager.View().barVisible);
    }
}

TEST_CASE("restore: block by block to the file's end, then idle")
{
    Manager f(201007);
    File file(BackupFile(678), "restore678.ini");
    REQUIRE(f.manager.BeginRestore(file.path.string()) == TransferEnd::None);
    // A restore of 678 blocks at 201007, with the manager polled only every seventh pass.
    CHECK(f.manager.State() == PresetTransfer::Restore);
    CHECK(f.manager.View().barVisible);
    const auto& e = f.manager.View().enabled;
    // While restoring, the restore button stays enabled, and backup and load-from-PC are off.
    CHECK(e[PRESET_RESTORE_ALL]);
    CHECK_FALSE(e[PRESET_BACKUP_ALL]);
    CHECK_FALSE(e[PRESET_LOAD_FROM_PC]);
    TransferEnd end;
    const auto blocks = f.RunRestore(end, 7);
    CHECK(end == TransferEnd::Done);
    REQUIRE(blocks.size() == 678);
    for (int b : {0, 1, 677}) {
        CAPTURE(b);
        // Each payload carries the block number, low byte first, at indexes 1 and 2, and the
        // block's first data byte at index 3. Block 677 gives 165, 2 and (32 * 677 * 7) & 0xFF =
        // 151648 & 0xFF = 96.
        CHECK(blocks[b][1] == (b & 0xFF));
        CHECK(blocks[b][2] == (b >> 8));
        CHECK(blocks[b][3] == ((32 * b * 7) & 0xFF));
    }
    CHECK(f.manager.State() == PresetTransfer::Idle);
    // Completion also clears the path the link was loading from.
    CHECK(f.link.AllPresetsLoadPath().empty());
    CHECK_FALSE(f.manager.View().barVisible);
    CHECK(f.manager.View().enabled[PRESET_BACKUP_ALL]);
}

TEST_CASE("restore: a bad file sends nothing; a good one goes out as checked, whatever becomes of it on disk")
{
    Manager f(201007);
    File bad(BackupFile(678, 0, 2 + 32 * 300, "256"), "bad.ini");
    // A value of 256 in block 300 refuses the file, so the link is given nothing to send.
    CHECK(f.manager.BeginRestore(bad.path.string()) == TransferEnd::FileRefused);
    CHECK(f.manager.State() == PresetTransfer::Idle);
    CHECK(f.link.AllPresetsLoadPath().empty());
    f.link.SendAllPresetsBlock(0);  // what the main window would do, were it asked
    CHECK(SentPayloads(f.link).empty());

    struct Row {
        const char* what;
        std::function<void(const std::filesystem::path&)> change;
    };
    const Row rows[] = {
        {"saved again as another backup", [](const auto& p) { WriteFileBytes(p.string(), BackupFile(678, 0, 2, "9")); }},
        {"deleted", [](const auto& p) { std::filesystem::remove(p); }},
        {"moved", [](const auto& p) { std::filesystem::rename(p, p.string() + ".moved"); }},
    };
    // The same manager serves every row, so each completed restore must leave it idle for the next
    // BeginRestore.
    for (const Row& row : rows) {
        CAPTURE(row.what);
        File good(BackupFile(678), "changing.ini");
        f.RestoreUnderWay(good.path, 5);
        row.change(good.path);
        // Block 5 went out before the change; every later one after it, from
        // the bytes checked at the start.
        std::vector<Bytes> blocks = SentPayloads(f.link);
        // Blocks 0-4 were acknowledged by RestoreUnderWay, so the payload now in flight is block
        // 5.
        int next = 5;
        TransferEnd end = TransferEnd::None;
        for (int i = 0; end == TransferEnd::None && i < 2000; ++i) {
            for (const Bytes& p : blocks) {
                // Block numbers must run on without a gap or a repeat.
                REQUIRE((p[1] | (p[2] << 8)) == next);
                // First bytes still follow the original pattern, which means they come from the
                // checked bytes and not from whatever is on disk now.
                CHECK(p[3] == ((32 * next * 7) & 0xFF));
                ++next;
                ReplyTcp(f.link, Bytes{0x12, p[1], p[2]});
            }
            end = f.manager.Poll();
            blocks = SentPayloads(f.link);
        }
        CHECK(end == TransferEnd::Done);
        CHECK(next == 678);
        CHECK(f.manager.State() == PresetTransfer::Idle);
        CHECK(f.link.AllPresetsLoadPath().empty());
        // File's destructor removes only the original path, so the moved copy is removed here; for
        // the other rows this call finds nothing.
        std::filesystem::remove(good.path.string() + ".moved");
    }
}

TEST_CASE("restore: a longer file completes at the processor's total")
{
    Manager f(191014);
    File file(BackupFile(706), "restore706.ini");
    // At 191014 a 706-block file passes the check, yet the chain ends Done after 678 blocks.
    REQUIRE(f.manager.BeginRestore(file.path.string()) == TransferEnd::None);
    TransferEnd end;
    const auto blocks = f.RunRestore(end);
    CHECK(end == TransferEnd::Done);
    CHECK(blocks.size() == 678);
    CHECK(f.link.AllPresetsLoadPath().empty());
}

TEST_CASE("backup: written when every block is in, reported when not or when the file cannot be written")
{
    // A backup reply is 0x11, then the block number low byte first, then 32 data bytes base, base
    // + 1 and so on, wrapping at 256.
    const auto reply = [](int b, uint8_t base) {
        Bytes p{0x11, static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8)};
        for (int i = 0; i < 32; ++i) p.push_back(static_cast<uint8_t>(base + i));
        return p;
    };
    SUBCASE("complete")
    {
        Manager f(201006);
        const auto path = UniqueTempPath("backup.ini");
        f.manager.BeginBackup(path.string());
        CHECK(f.manager.State() == PresetTransfer::Backup);
        f.link.SendBackupRequest();
        // The backup request is the command 0x18 followed by a 0x00 byte.
        CHECK(SentPayloads(f.link) == std::vector<Bytes>{{0x18, 0x00}});
        Bytes memory;
        for (int b = 0; b < 678; ++b) {
            ReplyTcp(f.link, reply(b, static_cast<uint8_t>(b)));
            // memory mirrors what the replies carried, since b + i and base + i wrap alike once
            // cast to uint8_t.
            for (int i = 0; i < 32; ++i) memory.push_back(static_cast<uint8_t>(b + i));
            if (b % 50 == 0) CHECK(f.manager.Poll() == TransferEnd::None);
        }
        // Polls ran at b = 0, 50 and so on up to 650. At that last poll blocks 0-650 had arrived,
        // which is 651 blocks, and nothing has moved the bar since.
        CHECK(f.manager.View().barPosition == 651);
        CHECK(f.manager.Poll() == TransferEnd::Done);
        const auto written = ReadFileBytes(path.string());
        REQUIRE(written);
        // The written file must be exactly the text built from the received bytes, encoded the
        // same way the restore check reads it.
        CHECK(*written == AllPresetsFileBytes(BuildAllPresetsText(memory)));
        CHECK(f.manager.State() == PresetTransfer::Idle);
        std::filesystem::remove(path);
    }
    SUBCASE("a missing block")
    {
        Manager f(201006);
        const auto path = UniqueTempPath("incomplete.ini");
        f.manager.BeginBackup(path.string());
        f.link.SendBackupRequest();
        for (int b = 0; b < 678; ++b)
            if (b != 300) ReplyTcp(f.link, reply(b, 0));
        // A single gap among 678 blocks ends the backup without writing the file.
        CHECK(f.manager.Poll() == TransferEnd::BackupIncomplete);
        CHECK_FALSE(std::filesystem::exists(path));
        CHECK(f.manager.State() == PresetTransfer::Idle);
    }
    SUBCASE("a block past the total")
    {
        Manager f(201006);
        f.manager.BeginBackup(UniqueTempPath("past.ini").string());
        f.link.SendBackupRequest();
        ReplyTcp(f.link, reply(0, 0));
        // Block 700 lies past the 678-block total at 201006 and fails the backup, even though
        // block 0 arrived.
        ReplyTcp(f.link, reply(700, 0));
        CHECK(f.manager.Poll() == TransferEnd::BackupIncomplete);
    }
    SUBCASE("unwritable")
    {
        Manager f(201006);
        // The directory under the unique temporary path is never created, so the final write
        // fails.
        f.manager.BeginBackup((UniqueTempPath("nodir") / "x.ini").string());
        f.link.SendBackupRequest();
        for (int b = 0; b < 678; ++b) ReplyTcp(f.link, reply(b, 0));
        CHECK(f.manager.Poll() == TransferEnd::BackupUnwritable);
        CHECK(f.manager.State() == PresetTransfer::Idle);
        // After the failure, the transfer buttons are usable again.
        CHECK(f.manager.View().enabled[PRESET_RESTORE_ALL]);
    }
}

// Closing over a transfer ends it, so the next opening finds no transfer to
// follow: neither a count left on the link nor an acknowledgement that comes
// in after the restore was stopped shows a bar on the idle manager.
TEST_CASE("an idle manager shows no bar for counts that belong to no running transfer")
{
    Manager f(201007);
    // A read count left on the link before Open must not show up as progress.
    f.link.allPresetsReadBlock = 120;
    f.manager.Open();
    CHECK(f.manager.Poll() == TransferEnd::None);
    CHECK_FALSE(f.manager.View().barVisible);

    File file(BackupFile(706), "stopped.ini");
    f.RestoreUnderWay(file.path, 3);
    // The bar counts acknowledged blocks, here three.
    CHECK(f.manager.View().barPosition == 3);
    CHECK(f.manager.Stop() == TransferEnd::Stopped);
    CHECK_FALSE(f.manager.View().barVisible);
    // Block 3 was in flight; its acknowledgement comes after the stop.
    const auto inFlight = SentPayloads(f.link);
    REQUIRE(inFlight.size() == 1);
    // The late acknowledgement passes through Poll without reviving the transfer: nothing more is
    // sent and the state stays Idle.
    ReplyTcp(f.link, Bytes{0x12, inFlight[0][1], inFlight[0][2]});
    CHECK(f.manager.Poll() == TransferEnd::None);
    CHECK_FALSE(f.manager.View().barVisible);
    CHECK(f.manager.State() == PresetTransfer::Idle);
    CHECK(SentPayloads(f.link).empty());
    CHECK(f.manager.View().enabled[PRESET_RESTORE_ALL]);
}

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>

// A write that fails part-way (the file-size limit stands in for a full
// disk): the file that was there keeps every byte and no temporary file
// stays beside it. The backup and the preset text file are both written so.
TEST_CASE("a file that cannot be written whole leaves the old one as it was")
{
    const auto path = UniqueTempPath("full_disk.ini");
    // The old content is far below the 4096-byte limit set below, while the 64 KiB replacement
    // cannot fit under it.
    const Bytes old = AllPresetsFileBytes("2\r\n16706\r\n");
    REQUIRE(WriteFileBytes(path.string(), old));
    const Bytes larger(64 * 1024, 0x31);

    struct rlimit saved{};
    REQUIRE(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // SIGXFSZ is ignored so that going past the size limit makes the write fail with an error
    // instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the saved limits can be put back without extra privilege.
    small.rlim_cur = 4096;
    REQUIRE(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool written = WriteFileBytes(path.string(), larger);
    // The limit and the handler are restored before any check, so a failing check still leaves the
    // process as it was.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    CHECK_FALSE(written);
    CHECK(ReadFileBytes(path.string()) == old);
    // The write goes through a temporary file beside the target, and a failed write must not leave
    // that file behind.
    CHECK_FALSE(std::filesystem::exists(TemporaryFileFor(path.string())));
    CHECK(WriteFileBytes(path.string(), larger));  // with room, the file is replaced
    CHECK(ReadFileBytes(path.string()) == larger);
    CHECK_FALSE(std::filesystem::exists(TemporaryFileFor(path.string())));
    std::filesystem::remove(path);
}
#endif
