// Timers 2, 13 and 11 driven tick by tick: the information poll, the start of
// the read-back, the watchdog's retries and give-up, the link-loss handling
// and the status refresh.
#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/timers.h"
#include "unit/link_test_util.h"

namespace kestra {

namespace {

struct RecordingUi : TimerUi {
    std::set<int> running;
    std::vector<int> stopped;
    int progressDialogs = 0;
    int importFailed = 0;
    std::vector<bool> connectionTexts;
    int disconnectedPosts = 0;
    bool hold = false;
    void StartTimer(int id, int) override { running.insert(id); }
    void StopTimer(int id) override {
        running.erase(id);
        stopped.push_back(id);
    }
    void RunProgressDialog() override { ++progressDialogs; }
    void ShowImportFailed() override { ++importFailed; }
    void SetConnectionText(bool connected) override { connectionTexts.push_back(connected); }
    void PostDeviceDisconnected() override { ++disconnectedPosts; }
    bool HoldReadBack() override { return hold; }
};

struct TimerFixture : test::LinkFixture {
    RecordingUi ui;
    int tcpState = 1;
    LinkTimers timers{link, ui, [this] { return tcpState; }};

    // Commands queued since the last call, by command code.
    std::vector<uint8_t> Codes() {
        std::vector<uint8_t> out;
        for (const auto& p : test::SentPayloads(link)) out.push_back(p[0]);
        return out;
    }
    void Ticks(int id, int n) {
        for (int i = 0; i < n; ++i) timers.OnTimer(id);
    }
    // Linked, answered, and the read-back started.
    void StartReadBack() {
        timers.OnTimer(TIMER_LINK_POLL);
        link.deviceInfoReceived = 1;
        timers.OnTimer(TIMER_LINK_POLL);
        Codes();
    }
};

test::Bytes EqUserChunk(int index) {
    test::Bytes p{0x04, static_cast<uint8_t>(index)};
    p.resize(34, 0x5A);
    return p;
}

}  // namespace

TEST_CASE("links timers: the information query goes out on the first tick and every 300 ms while linked") {
    TimerFixture f;
    std::vector<int> queryTicks;
    for (int tick = 1; tick <= 61; ++tick) {
        f.timers.OnTimer(TIMER_LINK_POLL);
        if (!f.Codes().empty()) queryTicks.push_back(tick);
    }
    CHECK(queryTicks == std::vector<int>{1, 31, 61});

    f.tcpState = 0;  // link down: nothing goes out, and the count starts over
    f.Ticks(TIMER_LINK_POLL, 5);
    CHECK(f.Codes().empty());
    f.tcpState = 2;  // network down still counts as linked
    f.timers.OnTimer(TIMER_LINK_POLL);
    CHECK(f.Codes() == std::vector<uint8_t>{0x01});
}

TEST_CASE("links timers: one read-back per connection, after its first information answer") {
    TimerFixture f;
    f.Ticks(TIMER_LINK_POLL, 3);
    f.tcpState = 0;
    f.Ticks(TIMER_LINK_POLL, 3);
    f.tcpState = 1;
    f.Ticks(TIMER_LINK_POLL, 3);
    f.Codes();
    CHECK(f.ui.progressDialogs == 0);  // two link-ups without an answer: nothing

    f.link.deviceInfoReceived = 1;
    f.ui.running.insert(TIMER_WINDOW_WRITER);
    f.link.progress = 1000;
    f.timers.OnTimer(TIMER_LINK_POLL);
    CHECK(f.Codes() == std::vector<uint8_t>{0x0F});
    CHECK(f.ui.progressDialogs == 1);
    CHECK(f.link.progress == 0);
    CHECK(f.ui.running == std::set<int>{TIMER_READBACK_WATCHDOG});
    CHECK(f.timers.readBack().ReadBackState() == 8);
    f.Ticks(TIMER_LINK_POLL, 40);
    CHECK(f.ui.progressDialogs == 1);

    f.tcpState = 0;
    f.timers.OnTimer(TIMER_LINK_POLL);
    CHECK(f.timers.readBack().ReadBackState() == 0);
    CHECK(f.link.deviceInfoReceived == 0);
    f.tcpState = 1;
    f.link.deviceInfoReceived = 1;
    f.Ticks(TIMER_LINK_POLL, 2);
    CHECK(f.ui.progressDialogs == 2);
}

TEST_CASE("links timers: a read-back held back by the window starts on the first tick after the hold, once") {
    TimerFixture f;
    f.ui.hold = true;  // the model chooser is up
    f.timers.OnTimer(TIMER_LINK_POLL);
    CHECK(f.Codes() == std::vector<uint8_t>{0x01});  // identification goes on meanwhile
    f.link.deviceInfoReceived = 1;
    f.Ticks(TIMER_LINK_POLL, 5);
    CHECK(f.ui.progressDialogs == 0);
    CHECK(f.timers.readBack().ReadBackState() == 0);
    CHECK(f.ui.running.empty());
    f.ui.hold = false;
    f.Ticks(TIMER_LINK_POLL, 3);
    CHECK(f.ui.progressDialogs == 1);
    CHECK(f.timers.readBack().ReadBackState() == 8);
    CHECK(f.ui.running == std::set<int>{TIMER_READBACK_WATCHDOG});
}

TEST_CASE("links timers: the watchdog asks again at 1, 2 and 3 s and gives up at 4.1 s") {
    TimerFixture f;
    f.link.readbackTick = 25;  // left over from an earlier read-back: restarts with this one
    f.StartReadBack();
    std::vector<int> requests;
    for (int tick = 1; tick <= 60 && f.ui.running.count(TIMER_READBACK_WATCHDOG); ++tick) {
        f.timers.OnTimer(TIMER_READBACK_WATCHDOG);
        const auto codes = f.Codes();
        if (std::count(codes.begin(), codes.end(), 0x0F)) requests.push_back(tick);
        if (f.ui.importFailed) {
            CHECK(tick == 41);
            break;
        }
    }
    CHECK(requests == std::vector<int>{10, 20, 30});
    CHECK(f.ui.importFailed == 1);
    CHECK(f.link.progress == 1000);
    CHECK(f.ui.running.count(TIMER_READBACK_WATCHDOG) == 0);
    f.Ticks(TIMER_LINK_POLL, 100);  // no further request until the link drops
    const auto codes = f.Codes();
    CHECK(std::count(codes.begin(), codes.end(), 0x0F) == 0);
}

TEST_CASE("links timers: the watchdog follows the chain; a chunk restarts a block's count, its decode ends its watch") {
    TimerFixture f;
    f.StartReadBack();
    f.Ticks(TIMER_READBACK_WATCHDOG, 9);
    test::ReplyTcp(f.link, EqUserChunk(0));
    f.Ticks(TIMER_READBACK_WATCHDOG, 9);
    CHECK(f.Codes().empty());

    f.timers.readBack().OnEqUserReceived();
    CHECK(f.Codes() == std::vector<uint8_t>{0x13, 0x1A});
    // EqUser2 and EqUser3 are watched now, each by its own count.
    f.Ticks(TIMER_READBACK_WATCHDOG, 9);
    test::Bytes eqUser2Chunk{0x0E, 0};
    eqUser2Chunk.resize(58, 0x33);
    test::ReplyTcp(f.link, eqUser2Chunk);
    f.Ticks(TIMER_READBACK_WATCHDOG, 1);
    CHECK(f.Codes() == std::vector<uint8_t>{0x1A});
    f.Ticks(TIMER_READBACK_WATCHDOG, 9);
    CHECK(f.Codes() == std::vector<uint8_t>{0x13});
    CHECK(f.ui.running.count(TIMER_WINDOW_WRITER) == 0);
    f.timers.readBack().OnEqUser2Received();
    CHECK(f.ui.running.count(TIMER_WINDOW_WRITER) == 1);
    CHECK(f.ui.running.count(TIMER_READBACK_WATCHDOG) == 1);  // EqUser3 still missing
    f.timers.readBack().OnEqUser3Received();
    CHECK(f.ui.running.count(TIMER_READBACK_WATCHDOG) == 0);

    f.timers.readBack().OnEqUserReceived();  // a preset load's block: no group request, no watchdog
    CHECK(f.Codes() == std::vector<uint8_t>{0x13});
    CHECK(f.ui.running.count(TIMER_READBACK_WATCHDOG) == 0);
}

TEST_CASE("links timers: a block of the chain that never arrives is asked for four times, then Import failed") {
    for (ParamBlock block : {ParamBlock::EqUser2, ParamBlock::EqUser3}) {
        const uint8_t code = block == ParamBlock::EqUser2 ? 0x13 : 0x1A;
        CAPTURE(int(code));
        TimerFixture f;
        f.StartReadBack();
        f.timers.readBack().OnEqUserReceived();
        f.Codes();
        if (block == ParamBlock::EqUser3) f.timers.readBack().OnEqUser2Received();
        std::vector<int> requests;
        int failedAt = 0;
        for (int tick = 1; tick <= 60 && !failedAt; ++tick) {
            f.timers.OnTimer(TIMER_READBACK_WATCHDOG);
            const auto codes = f.Codes();
            if (std::count(codes.begin(), codes.end(), code)) requests.push_back(tick);
            if (f.ui.importFailed) failedAt = tick;
        }
        CHECK(requests == std::vector<int>{10, 20, 30});
        CHECK(failedAt == 41);
        CHECK(f.ui.importFailed == 1);
        CHECK(f.ui.running.count(TIMER_READBACK_WATCHDOG) == 0);
        // The writer goes only once EqUser2 is whole.
        CHECK(f.ui.running.count(TIMER_WINDOW_WRITER) == (block == ParamBlock::EqUser3 ? 1u : 0u));
    }
}

TEST_CASE("links timers: a chunk lost in every answer ends in four requests and the give-up") {
    TimerFixture f;
    f.StartReadBack();
    int requests = 1, failedAt = 0, sinceRequest = 0, lastChunk = 0;
    for (int tick = 1; tick <= 200 && !failedAt; ++tick) {
        // Every answer brings half a second of chunks, but never the whole block.
        if (sinceRequest++ < 5) {
            test::ReplyTcp(f.link, EqUserChunk(sinceRequest));
            lastChunk = tick;
        }
        f.timers.OnTimer(TIMER_READBACK_WATCHDOG);
        const auto codes = f.Codes();
        if (std::count(codes.begin(), codes.end(), 0x0F)) {
            ++requests;
            sinceRequest = 0;
        }
        if (f.ui.importFailed) failedAt = tick;
    }
    CHECK(requests == 4);
    // The give-up comes on the 11th count after the last chunk of the third
    // repeat (the chunk came just before its tick's count here).
    CHECK(failedAt - lastChunk == 10);
    CHECK(f.link.progress == 1000);
    CHECK(f.ui.running.count(TIMER_READBACK_WATCHDOG) == 0);
    f.Ticks(TIMER_READBACK_WATCHDOG, 50);
    f.Ticks(TIMER_LINK_POLL, 100);
    const auto codes = f.Codes();
    CHECK(std::count(codes.begin(), codes.end(), 0x0F) == 0);  // no fifth request
}

TEST_CASE("links timers: a preset load is watched; repeats ask for its slot, the give-up reads the settings back") {
    TimerFixture f;
    f.StartReadBack();
    f.timers.readBack().OnEqUserReceived();
    f.timers.readBack().OnEqUser2Received();
    f.timers.readBack().OnEqUser3Received();
    f.Codes();
    const int progressDialogs = f.ui.progressDialogs;

    f.timers.readBack().LoadPresetFromProcessor(2);
    CHECK(f.ui.running == std::set<int>{TIMER_READBACK_WATCHDOG});
    const test::Bytes load{0x0F, 75, 2};
    CHECK(test::SentPayloads(f.link) == std::vector<test::Bytes>{load});
    f.link.presetSlot = 5;  // an information reply meanwhile: the repeats keep the chosen slot
    std::vector<int> repeats;
    int failedAt = 0;
    for (int tick = 1; tick <= 60 && !failedAt; ++tick) {
        f.timers.OnTimer(TIMER_READBACK_WATCHDOG);
        for (const auto& p : test::SentPayloads(f.link)) {
            if (p == load) repeats.push_back(tick);
            else if (p[0] == 0x0F) CHECK(p == test::Bytes{0x0F, 75, 0xFF});  // the read-back after the give-up
        }
        if (f.ui.importFailed) failedAt = tick;
    }
    CHECK(repeats == std::vector<int>{10, 20, 30});
    CHECK(failedAt == 41);
    // "Import failed", then the current settings read back behind the progress
    // dialog, watched again; the writer waits for it.
    CHECK(f.ui.progressDialogs == progressDialogs + 1);
    CHECK(f.ui.running == std::set<int>{TIMER_READBACK_WATCHDOG});
    CHECK(f.timers.readBack().LoadingPresetSlot() == -1);
}

TEST_CASE("links timers: a link lost during the read-back ends it, down or already up on a new connection") {
    struct Row {
        const char* what;
        std::function<void(TimerFixture&)> lose;
    };
    const Row rows[] = {
        {"down at the tick", [](TimerFixture& f) { f.tcpState = 0; }},
        {"closed and connected again between two ticks", [](TimerFixture& f) { f.link.PublishConnection(); }},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        TimerFixture f;
        f.link.PublishConnection();
        f.StartReadBack();
        f.Ticks(TIMER_READBACK_WATCHDOG, 15);
        f.Codes();
        f.link.progress = 420;
        f.ui.running.insert(TIMER_WINDOW_WRITER);
        row.lose(f);
        f.timers.OnTimer(TIMER_LINK_POLL);
        CHECK(f.link.progress == 1000);
        CHECK(f.link.progressEnd == ProgressEnd::LinkLost);
        CHECK(f.ui.running.empty());  // watchdog and writer
        CHECK(f.link.readbackTick == 0);
        CHECK(f.timers.readBack().ReadBackState() == 0);
        f.Ticks(TIMER_READBACK_WATCHDOG, 50);
        CHECK(f.ui.importFailed == 0);
        // The next connection is read back as any is, once it has answered.
        f.tcpState = 1;
        f.Ticks(TIMER_LINK_POLL, 2);
        f.link.deviceInfoReceived = 1;
        f.timers.OnTimer(TIMER_LINK_POLL);
        CHECK(f.ui.progressDialogs == 2);
        CHECK(f.link.progressEnd == ProgressEnd::Running);
    }
}

TEST_CASE("links timers: a loss is taken once; what began on the next connection runs on") {
    TimerFixture f;
    const uint64_t lost = f.link.PublishConnection();
    f.StartReadBack();
    f.ui.running.insert(TIMER_WINDOW_WRITER);
    // The USB link's own thread saw the device go, and the next one is up
    // with a transfer on it before the window handles the removal notice.
    f.link.LinkLost(lost);
    CHECK(f.link.progressEnd == ProgressEnd::LinkLost);
    const uint64_t next = f.link.PublishConnection();
    f.link.StartProgress(next);
    CHECK(f.timers.readBack().NoticeLoss());
    CHECK(f.link.progressEnd == ProgressEnd::Running);
    CHECK(f.link.progress == 0);
    CHECK(f.ui.running.empty());
    f.timers.OnTimer(TIMER_LINK_POLL);  // the tick sees the same loss: nothing more
    f.ui.running.insert(TIMER_WINDOW_WRITER);
    CHECK_FALSE(f.timers.readBack().NoticeLoss());
    CHECK(f.link.progressEnd == ProgressEnd::Running);
    CHECK(f.ui.running.count(TIMER_WINDOW_WRITER) == 1);

    // The writer's own tick takes a loss before it writes: no window goes out
    // for a processor that has not been read back on its connection.
    f.Codes();
    {
        std::lock_guard lock(f.link.ModelMutex());
        f.model.channelGain[2] += 7;
    }
    f.link.PublishConnection();
    f.timers.OnTimer(TIMER_WINDOW_WRITER);
    CHECK(f.Codes().empty());
    CHECK(f.ui.running.count(TIMER_WINDOW_WRITER) == 0);
    CHECK(f.link.progressEnd == ProgressEnd::LinkLost);
}

TEST_CASE("links timers: the status tick reports the USB link's loss once") {
    TimerFixture f;
    f.Ticks(TIMER_STATUS, 2);
    CHECK(f.ui.connectionTexts.empty());
    f.link.hidConnected = 1;
    f.Ticks(TIMER_STATUS, 2);
    CHECK(f.ui.connectionTexts == std::vector<bool>{true});
    CHECK(f.ui.disconnectedPosts == 0);
    f.link.hidConnected = 0;
    f.Ticks(TIMER_STATUS, 3);
    CHECK(f.ui.connectionTexts == std::vector<bool>{true, false});
    CHECK(f.ui.disconnectedPosts == 1);
}

TEST_CASE("links timers: a new input source is shown once, the labels relabelled while the old one is still shown") {
    // Each refresh with the values it is handed and the source the status
    // timer holds as shown when it runs.
    struct SourceUi : RecordingUi {
        const LinkTimers* timers = nullptr;
        std::function<void()> duringLabels;
        std::vector<std::vector<int>> calls;
        int Shown() const { return timers->status().ShownInputSource(); }
        void UpdateInputSourceLabels(int shownSource, int source, int deviceType) override {
            calls.push_back({0, Shown(), shownSource, source, deviceType});
            if (duringLabels) duringLabels();
        }
        void ShowInputSourceCaption(int source) override { calls.push_back({1, Shown(), source}); }
        void SyncInputSourceCombo(int source, int deviceType) override {
            calls.push_back({2, Shown(), source, deviceType});
        }
    };
    test::LinkFixture f;
    SourceUi ui;
    LinkTimers timers{f.link, ui, [] { return 0; }};
    ui.timers = &timers;
    CHECK(timers.status().ShownInputSource() == 1);
    timers.OnTimer(TIMER_STATUS);
    CHECK(ui.calls.empty());  // the start-up source is already the shown one

    f.model.deviceType = DEVICE_12CH;
    f.model.inputSource = 7;
    timers.OnTimer(TIMER_STATUS);
    timers.OnTimer(TIMER_STATUS);
    using Calls = std::vector<std::vector<int>>;
    CHECK(ui.calls == Calls{{0, 1, 1, 7, DEVICE_12CH}, {1, 7, 7}, {2, 7, 7, DEVICE_12CH}});

    // A source reported while the step runs: the step finishes with the value
    // it read, which it stores as shown, and the next tick shows the new one.
    ui.calls.clear();
    f.model.inputSource = 3;
    ui.duringLabels = [&] { f.model.inputSource = 5; ui.duringLabels = nullptr; };
    timers.OnTimer(TIMER_STATUS);
    CHECK(ui.calls == Calls{{0, 7, 7, 3, DEVICE_12CH}, {1, 3, 3}, {2, 3, 3, DEVICE_12CH}});
    CHECK(timers.status().ShownInputSource() == 3);
    ui.calls.clear();
    timers.OnTimer(TIMER_STATUS);
    CHECK(ui.calls == Calls{{0, 3, 3, 5, DEVICE_12CH}, {1, 5, 5}, {2, 5, 5, DEVICE_12CH}});
}

}  // namespace kestra
