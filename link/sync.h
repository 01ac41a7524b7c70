// The window writer (timer 10): every 100 ms the model is packed into the
// three working blocks, each block is compared with the copy of what the
// processor holds, and the first changed window of each block goes out as one
// window-write command. A window's bytes enter the reference copy only when
// its command was queued: a command the full send ring refused is retried on
// the next pass instead of being lost.
#pragma once

#include <optional>

#include "link/device_link.h"

namespace kestra {

struct BlockWindow {
    unsigned offset = 0;
    unsigned length = 0;
    bool operator==(const BlockWindow&) const = default;
};

// The window tiling of each block. EqUser's window 0 is one byte short (0..54)
// and every later window starts at 56i - 1; EqUser2 and EqUser3 tile in 56s.
int EqUserWindowCount(int n);
BlockWindow EqUserWindow(int index, int n);
int EqUser2WindowCount(int n);
BlockWindow EqUser2Window(int index, int n);

// The first window in which work and sent differ, or nothing.
std::optional<BlockWindow> FirstChangedEqUserWindow(const uint8_t* work, const uint8_t* sent, int n);
std::optional<BlockWindow> FirstChangedEqUser2Window(const uint8_t* work, const uint8_t* sent, int n);

struct SyncPassResult {
    std::optional<BlockWindow> eqUser, eqUser2, eqUser3;  // windows queued this pass
    bool refused = false;  // a changed window could not be queued; it waits for the next pass
    bool savedPreset = false;
};

// One pass of timer 10, under the model mutex: pack, compare, queue at most one
// window per block (EqUser3 only once the processor's copy has been read back
// on this connection), then the pending store-preset command.
SyncPassResult SyncPass(DeviceLink& link);

// Pack and compare only, as the pass does it, without queueing: the cost of a
// pass for the benchmark. Returns how many blocks differ.
int PackAndCompare(Model& m);

}  // namespace kestra
