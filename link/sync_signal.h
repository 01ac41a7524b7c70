// A stop request with a wake-up, shared by the link's worker threads: every
// wait of a worker goes through it, so a stop ends every sleep at once and the
// threads can be joined before the buffers they use are freed.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kestra {

class StopSignal {
public:
    // Sleeps up to ms; true when stop was requested (before or during).
    bool WaitFor(int ms) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stop || m_kick; }) && Consume();
    }
    bool WaitUntil(std::chrono::steady_clock::time_point t) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_until(lock, t, [&] { return m_stop || m_kick; }) && Consume();
    }
    // Ends the current wait early without stopping (new work arrived).
    void Kick() {
        {
            std::lock_guard lock(m_mutex);
            m_kick = true;
        }
        m_cv.notify_all();
    }
    void RequestStop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
    }
    bool StopRequested() const {
        std::lock_guard lock(m_mutex);
        return m_stop;
    }
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_stop = m_kick = false;
    }

private:
    bool Consume() {  // called with the lock held
        m_kick = false;
        return m_stop;
    }
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_kick = false;
};

// A link's worker threads, each with its own stop signal (its waits, and the
// kick that new work gives it).
template <size_t N>
class WorkerThreads {
public:
    StopSignal& Signal(size_t i) { return m_signals[i]; }
    bool Started() const { return m_started; }

    // Starts the bodies in order; a second Start while running does nothing.
    void Start(const std::array<std::function<void()>, N>& bodies) {
        if (m_started) return;
        m_started = true;
        for (size_t i = 0; i < N; ++i) {
            m_signals[i].Reset();
            m_threads[i] = std::thread(bodies[i]);
        }
    }
    void RequestStop() {
        for (auto& s : m_signals) s.RequestStop();
    }
    void Join() {
        for (auto& t : m_threads)
            if (t.joinable()) t.join();
        m_started = false;
    }

private:
    std::array<StopSignal, N> m_signals;
    std::array<std::thread, N> m_threads;
    bool m_started = false;
};

}  // namespace kestra
