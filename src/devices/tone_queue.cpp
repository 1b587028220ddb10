/*
 * Adds at the tail and removes at the head by moving indices.
 */
#include "devices/tone_queue.h"

#include <cassert>

namespace crescent {

void ToneQueue::push(const ToneEntry& entry) {
    assert(!full());
    // With head_ 36 and size_ 5, the entry lands in slot 3.
    entries_[static_cast<std::size_t>((head_ + size_) % capacity)] = entry;
    ++size_;
}

// Precondition: not empty.
ToneEntry ToneQueue::pop() {
    const ToneEntry entry = entries_[static_cast<std::size_t>(head_)];
    head_ = (head_ + 1) % capacity;
    --size_;
    return entry;
}

void ToneQueue::clear() {
    head_ = 0;
    size_ = 0;
}

}  // namespace crescent
