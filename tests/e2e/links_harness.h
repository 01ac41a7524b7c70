// The program's link as it runs in the window, minus the window: the real TCP
// link threads against an emulator on loopback, and this test's thread as the
// user-interface thread. Worker threads reach it the way SendMessage does
// (they wait until the handler has run); the timers fire at their periods
// while a test waits in RunUntil, and the progress dialog is a nested loop
// that ends at progress 1000, as the real one does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/tcp_link.h"
#include "link/timers.h"

namespace kestra::links_e2e {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// The port of an emulator that the test script started (the Windows build
// under wine64 talks to the native emulator this way); nothing when the
// tests serve the emulator in-process.
inline std::optional<uint16_t> ExternalEmulatorPort() {
    const char* text = std::getenv("KESTRA_E2E_EMULATOR_PORT");
    if (!text || !*text) return std::nullopt;
    const long port = std::strtol(text, nullptr, 10);
    if (port <= 0 || port > 65535) return std::nullopt;
    return static_cast<uint16_t>(port);
}

struct SentFrame {
    Clock::time_point at;
    Bytes bytes;
};

class LinkHarness : public LinkEvents, public TimerUi {
public:
    explicit LinkHarness(uint16_t port, TcpLinkTiming timing = {}, int restartTicks = UPDATE_RESTART_TICKS)
        : tcp(link, net::Endpoint{KESTRA_TCP_ADDRESS, port}, timing),
          timers(link, *this, [this] { return tcp.GetState(); }, restartTicks) {
        m_uiThread = std::this_thread::get_id();
        tcp.SetSendTap([this](std::span<const uint8_t> frame) {
            std::lock_guard lock(m_wireMutex);
            m_wire.push_back({Clock::now(), Bytes(frame.begin(), frame.end())});
        });
    }
    ~LinkHarness() override { Shutdown(); }

    void Start() { tcp.Start(); }
    void Shutdown() {
        {
            std::lock_guard lock(m_inboxMutex);
            m_stopping = true;
        }
        m_inboxCv.notify_all();
        tcp.Stop();
    }

    Model model;
    DeviceLink link{model, this};
    TcpLink tcp;
    LinkTimers timers;

    // What the window side saw (user-interface thread only).
    std::vector<ParamBlock> blocks;
    int deviceInfos = 0;
    int importFailed = 0;
    std::set<int> running;
    // Timer 10 fires by itself at 100 ms; tests that count windows per pass
    // switch that off and tick it themselves.
    bool autoWriter = true;
    // Runs on every turn of every loop of this thread, the progress dialog's
    // included: lets a test act in the middle of a read-back.
    std::function<void()> idle;
    int presetsSaved = 0;

    int Count(ParamBlock b) const { return static_cast<int>(std::count(blocks.begin(), blocks.end(), b)); }

    // ---- LinkEvents: from the dispatcher thread, handled on this one --------
    void OnDeviceInfo() override {
        Invoke([this] { ++deviceInfos; });
    }
    void OnBlockComplete(ParamBlock block) override {
        Invoke([this, block] {
            blocks.push_back(block);
            if (block == ParamBlock::EqUser) timers.readBack().OnEqUserReceived();
            if (block == ParamBlock::EqUser2) timers.readBack().OnEqUser2Received();
            if (block == ParamBlock::EqUser3) timers.readBack().OnEqUser3Received();
        });
    }

    void OnPresetSaved() override {
        Invoke([this] { ++presetsSaved; });
    }

    // ---- TimerUi --------------------------------------------------------
    void StartTimer(int id, int periodMs) override {
        running.insert(id);
        m_period[id] = periodMs;
        m_due[id] = Clock::now() + std::chrono::milliseconds(periodMs);
    }
    void StopTimer(int id) override { running.erase(id); }
    void RunProgressDialog() override {
        ++m_progressDialogs;
        RunUntil([this] { return link.progress.load() >= 1000; }, 20000);
    }
    void ShowImportFailed() override { ++importFailed; }
    int ProgressDialogs() const { return m_progressDialogs; }

    // Runs the user-interface thread: handles the workers' messages and fires
    // the timers at their periods until done() or the time-out.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            HandleMessages();
            FireDueTimers();
            if (idle) idle();
            if (done()) return true;
            if (Clock::now() > end) return false;
            std::unique_lock lock(m_inboxMutex);
            m_inboxCv.wait_for(lock, std::chrono::milliseconds(1), [this] { return !m_inbox.empty(); });
        }
    }
    void RunFor(int ms) {
        RunUntil([] { return false; }, ms);
    }

    // Timer 10 once, now.
    SyncPassResult TickWriter() { return timers.OnWindowWriterTick(); }

    // Linked, identified, and every block of the read-back decoded.
    bool WaitReadBack(int before, int timeoutMs = 15000) {
        return RunUntil([&] { return Count(ParamBlock::EqUser2) > before && link.progress.load() >= 1000; },
                        timeoutMs);
    }

    std::vector<SentFrame> Wire() const {
        std::lock_guard lock(m_wireMutex);
        return m_wire;
    }
    void ClearWire() {
        std::lock_guard lock(m_wireMutex);
        m_wire.clear();
    }
    // Frames with this command code, as payloads (code first).
    std::vector<Bytes> SentPayloads(uint8_t code) const {
        std::vector<Bytes> out;
        for (const auto& f : Wire())
            if (f.bytes.size() >= 4 && f.bytes[2] == code) out.emplace_back(f.bytes.begin() + 2, f.bytes.end() - 1);
        return out;
    }
    // Waits until the send ring is empty (everything queued is on the wire).
    bool Drained(int timeoutMs = 2000) {
        return RunUntil([this] { return link.serialTx.Empty(); }, timeoutMs);
    }

    // Edits the model as a control handler does.
    template <typename F>
    void Edit(F&& f) {
        std::lock_guard lock(link.ModelMutex());
        f(model);
    }

protected:
    // PostMessage: the worker goes on; the handler runs on this thread's next turn.
    void Post(std::function<void()> fn) {
        std::lock_guard lock(m_inboxMutex);
        if (m_stopping) return;
        m_inbox.push_back(std::move(fn));
        m_inboxCv.notify_all();
    }

private:
    void Invoke(std::function<void()> fn) {
        if (std::this_thread::get_id() == m_uiThread) return fn();
        auto done = std::make_shared<bool>(false);
        std::unique_lock lock(m_inboxMutex);
        if (m_stopping) return;
        m_inbox.push_back([fn = std::move(fn), done, this] {
            fn();
            std::lock_guard l(m_inboxMutex);
            *done = true;
            m_inboxCv.notify_all();
        });
        m_inboxCv.notify_all();
        m_inboxCv.wait(lock, [&] { return *done || m_stopping; });
    }

    void HandleMessages() {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(m_inboxMutex);
                if (m_inbox.empty()) return;
                fn = std::move(m_inbox.front());
                m_inbox.pop_front();
            }
            fn();
        }
    }

    void FireDueTimers() {
        const auto now = Clock::now();
        auto fire = [&](int id, int periodMs, bool armed) {
            if (!armed) return;
            auto& due = m_due[id];
            if (due.time_since_epoch().count() == 0) due = now + std::chrono::milliseconds(periodMs);
            if (now < due) return;
            due = now + std::chrono::milliseconds(periodMs);
            timers.OnTimer(id);
        };
        fire(TIMER_LINK_POLL, TIMER_LINK_POLL_MS, true);
        fire(TIMER_STATUS, TIMER_STATUS_MS, true);
        fire(TIMER_READBACK_WATCHDOG, TIMER_READBACK_WATCHDOG_MS, running.count(TIMER_READBACK_WATCHDOG) > 0);
        fire(TIMER_WINDOW_WRITER, TIMER_WINDOW_WRITER_MS, autoWriter && running.count(TIMER_WINDOW_WRITER) > 0);
    }

    std::thread::id m_uiThread;
    std::mutex m_inboxMutex;
    std::condition_variable m_inboxCv;
    std::deque<std::function<void()>> m_inbox;
    bool m_stopping = false;
    std::map<int, Clock::time_point> m_due;
    std::map<int, int> m_period;
    int m_progressDialogs = 0;
    mutable std::mutex m_wireMutex;
    std::vector<SentFrame> m_wire;
};

}  // namespace kestra::links_e2e
