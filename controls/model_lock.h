// The lock of the parameter model for window code with no device link at
// hand: the entry boxes and the secondary dialogs. The link's reply threads
// write the model (the identity, the group settings, the input source) under
// this lock; the main window hands it over for as long as it lives. Hold it
// while rules read or write the model, and let go before a modal loop or a
// message to another window.
#pragma once

#include <atomic>
#include <mutex>

namespace kestra::controls {

inline std::atomic<std::recursive_mutex*>& ModelMutexSlot()
{
    static std::atomic<std::recursive_mutex*> slot{nullptr};
    return slot;
}

inline void SetModelMutex(std::recursive_mutex* mutex) { ModelMutexSlot() = mutex; }

// Holds the model's lock; with no main window there is no other writer and
// nothing is held.
inline std::unique_lock<std::recursive_mutex> LockModel()
{
    std::recursive_mutex* mutex = ModelMutexSlot().load();
    return mutex ? std::unique_lock(*mutex) : std::unique_lock<std::recursive_mutex>();
}

}  // namespace kestra::controls
