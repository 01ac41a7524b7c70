// Waiting for what another thread or process does: a test polls until it
// holds or the time is up, rather than reading it once right after the event
// that starts it, which loses the race on a busy machine.
#pragma once

#include <chrono>
#include <thread>

namespace kestra::test {

template <typename Done>
bool WaitUntil(Done done, int timeoutMs, int pollMs = 1)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

}  // namespace kestra::test
