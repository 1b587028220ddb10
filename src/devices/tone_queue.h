// The tones waiting for the tone engine.
#pragma once

#include <array>
#include <cstdint>

namespace crescent {

struct ToneEntry {
    std::uint8_t kind = 1;
    std::uint16_t periods = 0;  // n, 1..65535 engine periods
    std::uint16_t divisor = 0;  // timer divisor: the tone is 1193180 / divisor Hz
};

// A first-in first-out ring of at most 38 entries. Its storage is part of it, whole from its
// construction: the queue is made once, at start-up, with the machine that owns it.
class ToneQueue {
public:
    static constexpr int capacity = 38;

    int size() const { return size_; }
    bool full() const { return size_ == capacity; }
    bool empty() const { return size_ == 0; }
    // Precondition: not full.
    void push(const ToneEntry& entry);
    ToneEntry pop();
    void clear();

private:
    std::array<ToneEntry, capacity> entries_{};
    int head_ = 0;
    int size_ = 0;
};

}  // namespace crescent
