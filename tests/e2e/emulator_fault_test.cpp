// Faults on the way back from the processor: whatever is lost or damaged, the
// program does not crash, stores nothing half-received and reports no
// transfer as done that is not.
#include "tests/e2e/emulator_rig.h"
#include "temp_path.h"

#include <filesystem>

#include "link/all_presets.h"

using namespace kestra;
using namespace kestra::e2e;

namespace {

// Every test that loops over this array runs once over the TCP byte stream and once over HID
// reports.
constexpr LinkKind kLinks[] = {LinkKind::Tcp, LinkKind::Hid};

// Copies a span into a vector so that two byte ranges can be compared with ==.
std::vector<uint8_t> Bytes(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

// True when the model's copy of EqUser equals the processor's block over the processor's EqUser
// length.
bool EqUserMatches(Rig& rig) {
    return Bytes({rig.model.eqUserSent, rig.processor.EqUserLength()}) == Bytes(rig.processor.EqUser());
}

}  // namespace

TEST_CASE("A damaged EqUser chunk fails the read-back until the watchdog's retry brings the whole block") {
    // Chunk 10 of the first read-back, damaged in each way the wire allows.
    const char* faults[] = {"drop:4:10", "corrupt:4:10", "badlength:4:10", "short:4:10", "truncate:4:10"};
    for (LinkKind link : kLinks) {
        for (const char* fault : faults) {
            CAPTURE(LinkName(link));
            CAPTURE(fault);
            // A fresh Rig for each pass keeps faults, counters and armed timers from one case out
            // of the next.
            Rig rig(link);
            rig.processor.FillPattern(5);
            rig.session.SetFaults({*emu::ParseFaultRule(fault)});
            rig.Connect();
            // After the damaged chunk, neither EqUser nor the EqUser2 that follows it is decoded.
            // Progress stays below 1000, the writer is not armed and only the watchdog waits.
            CHECK(rig.Count(ParamBlock::EqUser) == 0);
            CHECK(rig.Count(ParamBlock::EqUser2) == 0);
            CHECK(rig.link.progress < 1000);
            CHECK(rig.running.count(TIMER_WINDOW_WRITER) == 0);
            CHECK(rig.running.count(TIMER_READBACK_WATCHDOG) == 1);

            rig.WatchdogTicks(10);  // one second without a chunk: the request goes out again
            // Two 0x0F requests have gone out: the first read-back and the watchdog's retry.
            CHECK(rig.SentPayloads(0x0F).size() == 2);
            CHECK(rig.Count(ParamBlock::EqUser) == 1);
            CHECK(EqUserMatches(rig));
            // A progress of 1000 marks the transfer as complete, and the window writer starts only
            // now.
            CHECK(rig.link.progress == 1000);
            CHECK(rig.running.count(TIMER_WINDOW_WRITER) == 1);
            CHECK(rig.importFailed == 0);
        }
    }
}

TEST_CASE("A processor that never sends its block ends the read-back with Import failed") {
    Rig rig(LinkKind::Tcp);
    // The Drop rule hits the EqUser answers; here they are lost each time, so no request is ever
    // answered.
    rig.session.SetFaults({{emu::FaultKind::Drop, 0x04, 0, 0}});
    rig.Connect();
    // Forty-one ticks cover the first request and every retry, at ten ticks per second as the
    // retry checks in the other tests show.
    rig.WatchdogTicks(41);
    CHECK(rig.importFailed == 1);
    CHECK(rig.Count(ParamBlock::EqUser) == 0);
    // Four requests in all, the first and three retries, and then ShowImportFailed runs exactly
    // once.
    CHECK(rig.SentPayloads(0x0F).size() == 4);
    CHECK(rig.running.count(TIMER_WINDOW_WRITER) == 0);
    CHECK(rig.link.progress == 1000);  // the progress dialog closes
}

TEST_CASE("A lost EqUser2 or EqUser3 chunk is asked for again; lost in every answer, the read-back fails") {
    // everyAnswer separates a chunk lost once, which the retry recovers, from rules marked with
    // "*" that lose it in each answer.
    struct Row {
        const char* fault;
        uint8_t request;
        ParamBlock block;
        bool everyAnswer;
    };
    const Row rows[] = {
        {"drop:14:2", 0x13, ParamBlock::EqUser2, false},
        {"drop:19:0", 0x1A, ParamBlock::EqUser3, false},
        {"drop:14/2:0:*", 0x13, ParamBlock::EqUser2, true},
        {"drop:19:0:*", 0x1A, ParamBlock::EqUser3, true},
    };
    for (LinkKind link : kLinks) {
        for (const Row& row : rows) {
            CAPTURE(LinkName(link));
            CAPTURE(row.fault);
            Rig rig(link);
            rig.session.SetFaults({*emu::ParseFaultRule(row.fault)});
            rig.Connect();
            // EqUser arrives whole; only the row's later block is missing, so the watchdog is
            // armed for it.
            CHECK(rig.Count(ParamBlock::EqUser) == 1);
            CHECK(rig.Count(row.block) == 0);
            CHECK(rig.running.count(TIMER_READBACK_WATCHDOG) == 1);

            // Nine ticks are not yet a second, so there is still one request. The tenth tick sends
            // the retry.
            rig.WatchdogTicks(9);
            CHECK(rig.SentPayloads(row.request).size() == 1);
            rig.WatchdogTicks(1);  // one second after the request: asked again
            CHECK(rig.SentPayloads(row.request).size() == 2);
            if (!row.everyAnswer) {
                // A single loss is recovered: the block is decoded once, the watchdog stops and
                // the writer is armed.
                CHECK(rig.Count(row.block) == 1);
                CHECK(rig.importFailed == 0);
                CHECK(rig.running.count(TIMER_READBACK_WATCHDOG) == 0);
                CHECK(rig.running.count(TIMER_WINDOW_WRITER) == 1);
                // The link is alive: an edit reaches the processor.
                rig.wire.clear();
                {
                    std::lock_guard lock(rig.link.ModelMutex());
                    // masterVolume is stored at EqUser byte 18, which is why the processor's byte
                    // 18 is checked after the write.
                    rig.model.masterVolume = 21;
                }
                rig.timers.OnTimer(TIMER_WINDOW_WRITER);
                rig.Carry();
                CHECK(rig.SentPayloads(0x11).size() == 1);
                CHECK(rig.processor.EqUser()[18] == 21);
                // Skips the checks for rules that lose every answer.
                continue;
            }
            // Forty more ticks run out the retries: four requests in all, then the import is
            // reported as failed.
            rig.WatchdogTicks(40);
            CHECK(rig.SentPayloads(row.request).size() == 4);
            CHECK(rig.importFailed == 1);
            CHECK(rig.Count(row.block) == 0);
            CHECK(rig.running.count(TIMER_READBACK_WATCHDOG) == 0);
            // The writer runs only over a routing block that was read back whole.
            CHECK(rig.running.count(TIMER_WINDOW_WRITER) == (row.block == ParamBlock::EqUser3 ? 1u : 0u));
            CHECK(rig.link.progress == 1000);
        }
    }
}

TEST_CASE("EqUser chunk 7 lost in every answer: four requests, then Import failed and no fifth") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        Rig rig(link);
        rig.session.SetFaults({*emu::ParseFaultRule("drop:4/7:0:*")});
        rig.Connect();
        // A hundred ticks are far more than four requests need, so a fifth request would have
        // shown up here.
        rig.WatchdogTicks(100);
        CHECK(rig.SentPayloads(0x0F).size() == 4);
        CHECK(rig.importFailed == 1);
        CHECK(rig.Count(ParamBlock::EqUser) == 0);
        CHECK(rig.link.progress == 1000);  // the progress dialog closes
        CHECK(rig.running.count(TIMER_READBACK_WATCHDOG) == 0);
        CHECK(rig.running.count(TIMER_WINDOW_WRITER) == 0);
        // Three hundred link polls after the failure still send no new 0x0F request: polling does
        // not restart a failed read-back.
        for (int i = 0; i < 300; ++i) rig.timers.OnTimer(TIMER_LINK_POLL);
        rig.Carry();
        CHECK(rig.SentPayloads(0x0F).size() == 4);
    }
}

TEST_CASE("Late answers to the request and its retry: the edit made in between stays") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        Rig rig(link);
        rig.processor.FillPattern(3);
        // The length is rounded up to 32-byte chunks, e.g. 1579 bytes give (1579 + 31) / 32 = 50
        // chunks.
        const uint32_t chunks = static_cast<uint32_t>((rig.processor.EqUserLength() + 31) / 32);
        // The answer to the retry comes only when the test lets it.
        rig.session.SetFaults({{emu::FaultKind::Hold, 0x04, chunks, chunks}});
        // The first poll and Carry handle identification. Send without Carry puts the request and
        // then the retry on the wire with no replies carried back yet.
        rig.timers.OnTimer(TIMER_LINK_POLL);
        rig.Carry();
        rig.timers.OnTimer(TIMER_LINK_POLL);  // the request ...
        rig.Send();
        for (int i = 0; i < 10; ++i) rig.timers.OnTimer(TIMER_READBACK_WATCHDOG);
        rig.Send();  // ... and the retry, both unanswered so far
        REQUIRE(rig.SentPayloads(0x0F).size() == 2);
        rig.Carry();  // the first answer, the routing and group blocks
        REQUIRE(rig.Count(ParamBlock::EqUser) == 1);
        REQUIRE(rig.running.count(TIMER_WINDOW_WRITER) == 1);
        // Every chunk of the second answer is held: exactly `chunks` of them wait in the session.
        CHECK(rig.session.HeldCount() == chunks);

        {
            std::lock_guard lock(rig.link.ModelMutex());
            rig.model.masterVolume = 17;
        }
        rig.timers.OnTimer(TIMER_WINDOW_WRITER);
        rig.Carry();
        // The writer has put the edited value into the processor's byte 18 before any of the late
        // answer arrives.
        REQUIRE(rig.processor.EqUser()[18] == 17);

        // The retry's answer, late, with the old value, paced as the processor sends.
        uint32_t released = 0;
        // Each held chunk is released and passed on by itself with Receive(0), which pumps no new
        // replies. The receive ring must accept each one.
        while (rig.session.ReleaseHeld(1) == 1) {
            ++released;
            REQUIRE(rig.Receive(0));
        }
        CHECK(released == chunks);
        rig.Carry();
        CHECK(rig.Count(ParamBlock::EqUser) == 1);  // no second decode
        std::lock_guard lock(rig.link.ModelMutex());
        // The late answer with the old value changes neither the model nor eqUserSent, so the edit
        // is not overwritten.
        CHECK(rig.model.masterVolume == 17);
        CHECK(rig.model.eqUserSent[18] == 17);
    }
}

TEST_CASE("A flood of replies fills the receive ring; the lost chunks fail the block, nothing crashes") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        Rig rig(link);
        // This is the same two-poll start as Connect, but the replies are not carried one at a
        // time.
        rig.timers.OnTimer(TIMER_LINK_POLL);
        rig.Carry();
        rig.timers.OnTimer(TIMER_LINK_POLL);  // the read request
        rig.Send();
        CHECK(!rig.Receive(200));  // 99 chunks and the names at once: the ring holds 49
        CHECK(rig.Count(ParamBlock::EqUser) == 0);
        CHECK(rig.link.progress < 1000);
        rig.WatchdogTicks(10);  // a paced retry recovers
        CHECK(rig.Count(ParamBlock::EqUser) == 1);
        CHECK(EqUserMatches(rig));
    }
}

TEST_CASE("A connection lost in the middle of the read-back is read back whole on the next one") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        Rig rig(link);
        rig.processor.FillPattern(9);
        // The Close rule breaks the connection part way through the EqUser answer.
        rig.session.SetFaults({{emu::FaultKind::Close, 0x04, 40}});
        rig.Connect();
        CHECK(rig.session.Closed());
        CHECK(rig.Count(ParamBlock::EqUser) == 0);
        CHECK(rig.link.progress < 1000);

        rig.Reconnect();
        // Reconnect stops the watchdog of the broken read-back.
        CHECK(rig.running.count(TIMER_READBACK_WATCHDOG) == 0);
        CHECK(rig.link.progress == 1000);  // the dialog of the lost connection closed
        rig.Connect();
        // The next Connect reads back EqUser and EqUser2 whole and byte for byte.
        CHECK(rig.Count(ParamBlock::EqUser) == 1);
        CHECK(rig.Count(ParamBlock::EqUser2) == 1);
        CHECK(EqUserMatches(rig));
    }
}

TEST_CASE("A backup that loses blocks or its connection is never handed over as a file") {
    struct Row { const char* what; emu::FaultRule fault; };
    // Each row damages the backup's 0x11 traffic in a different way and at a different position.
    const Row rows[] = {
        {"dropped block", {emu::FaultKind::Drop, 0x11, 300}},
        {"bad sum", {emu::FaultKind::Corrupt, 0x11, 705}},
        {"short block", {emu::FaultKind::Short, 0x11, 12}},
        {"connection lost", {emu::FaultKind::Close, 0x11, 400}},
    };
    for (LinkKind link : kLinks) {
        for (const Row& row : rows) {
            CAPTURE(LinkName(link));
            CAPTURE(row.what);
            Rig rig(link);
            rig.processor.FillPattern(4);
            rig.Connect();
            // The faults are set only after Connect, so the read-back is untouched and only the
            // backup meets them.
            rig.session.SetFaults({row.fault});
            rig.link.SendBackupRequest();
            rig.Carry();
            // TakeAllPresetsText yields nothing for a damaged backup, so no partial file can be
            // written.
            CHECK(!rig.link.TakeAllPresetsText());

            // Only the Close row ends the session; it needs a new connection before the clean
            // retry.
            if (rig.session.Closed()) {
                rig.Reconnect();
                rig.Connect();
            }
            // An empty list clears every fault, and the second backup must match the processor's
            // preset memory exactly.
            rig.session.SetFaults({});
            rig.link.SendBackupRequest();
            rig.Carry();
            const auto text = rig.link.TakeAllPresetsText();
            REQUIRE(text);
            CHECK(*text == BuildAllPresetsText(rig.processor.PresetMemory()));
        }
    }
}

TEST_CASE("A restore whose acknowledgement is lost stops there and is not reported complete") {
    for (LinkKind link : {LinkKind::Hid}) {
        CAPTURE(LinkName(link));
        // A separate source rig produces a real backup text, which is written as UTF-16 for the
        // target to restore.
        Rig source(link);
        source.processor.FillPattern(21);
        source.Connect();
        source.link.SendBackupRequest();
        source.Carry();
        const auto text = source.link.TakeAllPresetsText();
        REQUIRE(text);
        const std::string path = test::UniqueTempPath("fault_restore.ini").string();
        WriteUtf16File(path, *text);

        Rig target(link);
        target.Connect();
        // On the target, the acknowledgement of restore block 100 is dropped.
        target.session.SetFaults({{emu::FaultKind::Drop, 0x12, 100}});
        REQUIRE(target.link.HoldAllPresetsFile(path, ReadFileBytes(path).value()));
        target.link.SendAllPresetsBlock(0);
        target.Carry();
        CHECK(target.processor.restoreBlocksStored == 101);  // blocks 0..100 stored, 100 not acknowledged
        CHECK(target.link.allPresetsWriteBlock == 100);
        // The write block index stays below ALL_PRESETS_MAX_BLOCKS, so the restore is not treated
        // as finished.
        CHECK(target.link.allPresetsWriteBlock < ALL_PRESETS_MAX_BLOCKS);
        std::filesystem::remove(path);
    }
}

TEST_CASE("A firmware transfer whose request is damaged stalls instead of finishing") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        // A 300-byte image of 0x42 followed by its own Checksum8 byte, which LoadFirmwareImage
        // accepts as Ok.
        std::vector<uint8_t> image(300, 0x42);
        image.push_back(Checksum8(image));
        Rig rig(link);
        rig.Connect();
        REQUIRE(rig.link.LoadFirmwareImage(image, "system_Jorra.img") == FirmwareImport::Ok);
        rig.session.SetFaults({{emu::FaultKind::Corrupt, 0xFF, 1}});
        rig.link.SendCommandByte(0x14);
        rig.Carry();
        REQUIRE(rig.link.BeginFirmwareUpdate());
        rig.Carry();
        // The processor is still transferring, the link stays in update mode with progress below
        // 1000, and the image is kept.
        CHECK(rig.processor.Firmware().result == emu::FirmwareResult::Transferring);
        CHECK(rig.link.fwUpdateMode == 1);
        CHECK(rig.link.progress < 1000);
        CHECK(rig.link.HasFirmwareImage());
    }
}
