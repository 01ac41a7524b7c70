// PacketRing: the fixed ring of 50 slots between the threads of the link.
//
// Any number of producers, exactly one consumer. Producers are serialised by
// a mutex, so two threads queueing at once never fill the same slot; the
// consumer takes no lock and sees a slot only after its producer has filled it
// completely (release/acquire on the write index). A full ring (49 waiting)
// refuses the new entry instead of wrapping over the pending ones.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

namespace kestra {

constexpr size_t RING_SLOTS = 50;

template <size_t SlotSize>
struct PacketSlot {
    uint16_t length = 0;
    std::array<uint8_t, SlotSize> bytes{};
    std::span<const uint8_t> View() const { return {bytes.data(), length}; }
};

template <size_t SlotSize>
class PacketRing {
public:
    using Slot = PacketSlot<SlotSize>;

    // Copies bytes into the next slot. False when the ring is full or the
    // bytes do not fit a slot; nothing is queued then.
    bool Push(std::span<const uint8_t> data) {
        if (data.size() > SlotSize) return false;
        std::lock_guard lock(m_producer);
        const uint32_t w = m_write.load(std::memory_order_relaxed);
        const uint32_t next = Next(w);
        if (next == m_read.load(std::memory_order_acquire)) return false;
        Slot& slot = m_slots[w];
        slot.length = static_cast<uint16_t>(data.size());
        std::copy(data.begin(), data.end(), slot.bytes.begin());
        m_write.store(next, std::memory_order_release);
        return true;
    }

    // Consumer only: the oldest waiting slot, or null when the ring is empty.
    // The slot stays valid until Pop.
    const Slot* Front() const {
        const uint32_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire)) return nullptr;
        return &m_slots[r];
    }

    // Consumer only: releases the slot Front returned. Does nothing when a
    // Clear has meanwhile dropped it.
    void Pop() {
        uint32_t r = m_read.load(std::memory_order_relaxed);
        if (r == m_write.load(std::memory_order_acquire)) return;
        m_read.compare_exchange_strong(r, Next(r), std::memory_order_acq_rel);
    }

    // Consumer only: copies the oldest slot out and releases it.
    bool TryPop(Slot& out) {
        const Slot* s = Front();
        if (!s) return false;
        out = *s;
        Pop();
        return true;
    }

    // Drops every waiting entry (a new device connection starts clean). Safe
    // beside producers; the consumer must not be inside a slot it got from
    // Front, or it may read a slot that a producer refills.
    void Clear() {
        std::lock_guard lock(m_producer);
        m_read.store(m_write.load(std::memory_order_relaxed), std::memory_order_release);
    }

    size_t Pending() const {
        const uint32_t w = m_write.load(std::memory_order_acquire);
        const uint32_t r = m_read.load(std::memory_order_acquire);
        return (w + RING_SLOTS - r) % RING_SLOTS;
    }
    bool Empty() const { return Pending() == 0; }

private:
    static uint32_t Next(uint32_t i) { return i + 1 == RING_SLOTS ? 0 : i + 1; }

    std::array<Slot, RING_SLOTS> m_slots{};
    std::atomic<uint32_t> m_write{0};
    std::atomic<uint32_t> m_read{0};
    std::mutex m_producer;
};

}  // namespace kestra
