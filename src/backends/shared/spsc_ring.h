// A single-producer single-consumer ring, lock-free: one thread pushes, one (possibly other)
// thread peeks and pops. The storage is allocated once, by the constructor, so neither side
// ever allocates or waits.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

namespace crescent {

template <typename Entry>
class SpscRing {
public:
    explicit SpscRing(std::size_t capacity)
        : capacity_(capacity), slots_(std::make_unique<Entry[]>(capacity)) {}

    std::size_t capacity() const { return capacity_; }

    // Producer side: appends `entry`; returns false, changing nothing, when the ring is full.
    bool push(const Entry& entry) {
        const std::size_t pushed = pushed_.load(std::memory_order_relaxed);
        // Acquire: the consumer has finished reading a slot before it counts it as popped.
        if (pushed - popped_.load(std::memory_order_acquire) == capacity_) return false;
        slots_[pushed % capacity_] = entry;
        // Release: the slot is written before the consumer can see it counted.
        pushed_.store(pushed + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: the oldest entry not yet popped, or nothing when none is waiting.
    std::optional<Entry> peek() const {
        const std::size_t popped = popped_.load(std::memory_order_relaxed);
        if (pushed_.load(std::memory_order_acquire) == popped) return std::nullopt;
        return slots_[popped % capacity_];
    }
    // Consumer side: how many entries have been pushed so far, and entry number `number` of
    // them (counted from 0), which must have been pushed and not yet popped.
    std::size_t pushedSoFar() const { return pushed_.load(std::memory_order_acquire); }
    const Entry& entryNumber(std::size_t number) const { return slots_[number % capacity_]; }
    // Consumer side: drops the oldest entry. Precondition: `peek()` has just returned one.
    void pop() {
        popped_.store(popped_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    const std::size_t capacity_;
    const std::unique_ptr<Entry[]> slots_;
    // Both counters only ever grow; an entry's slot is its number modulo the capacity. Each
    // side writes its own counter and reads the other's, so they live on separate cache lines.
    alignas(64) std::atomic<std::size_t> popped_{0};
    alignas(64) std::atomic<std::size_t> pushed_{0};
};

}  // namespace crescent
