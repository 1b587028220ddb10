// The tones waiting for the tone engine.
#pragma once

#include <cstdint>
#include <memory>

namespace crescent {

struct ToneEntry {
    std::uint8_t kind = 1;
    std::uint16_t periods = 0;  // n, 1..65535 engine periods
    std::uint16_t divisor = 0;  // timer divisor: the tone is 1193180 / divisor Hz
};

// A first-in first-out ring of at most 38 entries whose storage is reserved once, at start-up.
class ToneQueue {
public:
    static constexpr int capacity = 38;

    // Reserves the storage; returns false when it cannot be had.
    bool reserve();
    bool reserved() const { return entries_ != nullptr; }
    void release();

    int size() const { return size_; }
    bool full() const { return size_ == capacity; }
    bool empty() const { return size_ == 0; }
    void push(const ToneEntry& entry);
    ToneEntry pop();
    void clear();

private:
    std::unique_ptr<ToneEntry[]> entries_;
    int head_ = 0;
    int size_ = 0;
};

}  // namespace crescent
