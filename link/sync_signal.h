// A stop request with a wake-up, shared by the link's worker threads: every
// wait of a worker goes through it, so a stop ends every sleep at once and the
// threads can be joined before the buffers they use are freed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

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

}  // namespace kestra
