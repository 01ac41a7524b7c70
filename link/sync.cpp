/*
 * Splits each packed block into windows of 56 bytes, finds the first window whose working bytes
 * differ from the reference copy, and queues that window through the device link. SyncPass takes
 * the three blocks in a fixed order, packing each one just before it is compared.
 * WriteFirstChanged copies a window into the reference copy only after the link accepted it.
 * PackAndCompare repeats the packing and comparing without sending anything or touching the
 * reference copies.
 */
#include "link/sync.h"

#include <algorithm>
#include <cstring>

#include "model/blocks.h"

namespace kestra {

namespace {
constexpr int WINDOW = 56;

template <typename WindowOf>
std::optional<BlockWindow> FirstChanged(const uint8_t* work, const uint8_t* sent, int count, WindowOf windowOf) {
    // Windows are scanned in order and the lowest-offset difference is returned, so later changes
    // in the same block wait for following passes.
    for (int i = 0; i < count; ++i) {
        const BlockWindow w = windowOf(i);
        if (std::memcmp(work + w.offset, sent + w.offset, w.length) != 0) return w;
    }
    return std::nullopt;
}

// Queues the first changed window of one block and, only when it was queued,
// takes its bytes into the reference copy.
template <typename Send>
std::optional<BlockWindow> WriteFirstChanged(std::optional<BlockWindow> w, const uint8_t* work, uint8_t* sent,
                                             Send send, bool& refused) {
    if (!w) return std::nullopt;
    // A refused send sets the shared flag and leaves the reference copy as it was, so the same
    // difference is found again on the next pass.
    if (!send(w->offset, w->length)) {
        refused = true;
        return std::nullopt;
    }
    std::memcpy(sent + w->offset, work + w->offset, w->length);
    return w;
}
}  // namespace

// Window 0 holds one byte fewer, so the count is taken over n + 1 bytes: for n = 110, (111 + 55) /
// 56 = 2 windows, covering 0..54 and 55..109.
int EqUserWindowCount(int n) { return n <= 0 ? 0 : (n + 1 + WINDOW - 1) / WINDOW; }

BlockWindow EqUserWindow(int index, int n) {
    if (index == 0) return {0, static_cast<unsigned>(std::min(WINDOW - 1, n))};
    const int offset = WINDOW * index - 1;
    return {static_cast<unsigned>(offset), static_cast<unsigned>(std::min(WINDOW, n - offset))};
}

// For n = 120, (120 + 55) / 56 = 3 windows, at 0, 56 and 112, with the last one 8 bytes long.
int EqUser2WindowCount(int n) { return n <= 0 ? 0 : (n + WINDOW - 1) / WINDOW; }

BlockWindow EqUser2Window(int index, int n) {
    const int offset = WINDOW * index;
    return {static_cast<unsigned>(offset), static_cast<unsigned>(std::min(WINDOW, n - offset))};
}

std::optional<BlockWindow> FirstChangedEqUserWindow(const uint8_t* work, const uint8_t* sent, int n) {
    return FirstChanged(work, sent, EqUserWindowCount(n), [n](int i) { return EqUserWindow(i, n); });
}

std::optional<BlockWindow> FirstChangedEqUser2Window(const uint8_t* work, const uint8_t* sent, int n) {
    return FirstChanged(work, sent, EqUser2WindowCount(n), [n](int i) { return EqUser2Window(i, n); });
}

SyncPassResult SyncPass(DeviceLink& link) {
    SyncPassResult r;
    {
        std::lock_guard lock(link.ModelMutex());
        Model& m = link.model();
        PackEqUser(m);
        // The parameter count is capped at the block's maximum, so no window reaches past the
        // arrays.
        const int n1 = std::min(GetEqUserParaNum(m), EQ_USER_MAX);
        r.eqUser = WriteFirstChanged(
            FirstChangedEqUserWindow(m.eqUser, m.eqUserSent, n1), m.eqUser, m.eqUserSent,
            [&](unsigned o, unsigned l) { return link.SendEqUserWindow(o, l); }, r.refused);

        PackEqUser2(m);
        const int n2 = std::min(GetSavePara2End(m), EQ_USER2_MAX);
        r.eqUser2 = WriteFirstChanged(
            FirstChangedEqUser2Window(m.eqUser2, m.eqUser2Sent, n2), m.eqUser2, m.eqUser2Sent,
            [&](unsigned o, unsigned l) { return link.SendEqUser2Window(o, l); }, r.refused);

        if (m.eqUser3Valid == 1) {
            PackEqUser3(m);
            r.eqUser3 = WriteFirstChanged(
                FirstChangedEqUser2Window(m.eqUser3, m.eqUser3Sent, EQ_USER3_LEN), m.eqUser3, m.eqUser3Sent,
                [&](unsigned o, unsigned l) { return link.SendEqUser3Window(o, l); }, r.refused);
        }
    }
    // The store-preset command goes out after the lock is released, and after any windows queued
    // in this pass.
    r.savedPreset = link.SendPendingSavePreset();
    return r;
}

int PackAndCompare(Model& m) {
    PackEqUser(m);
    PackEqUser2(m);
    PackEqUser3(m);
    const int n1 = std::min(GetEqUserParaNum(m), EQ_USER_MAX);
    const int n2 = std::min(GetSavePara2End(m), EQ_USER2_MAX);
    // A block counts once however many of its windows differ, so the result is 0 to 3.
    return int(FirstChangedEqUserWindow(m.eqUser, m.eqUserSent, n1).has_value()) +
           int(FirstChangedEqUser2Window(m.eqUser2, m.eqUser2Sent, n2).has_value()) +
           int(FirstChangedEqUser2Window(m.eqUser3, m.eqUser3Sent, EQ_USER3_LEN).has_value());
}

}  // namespace kestra
