#include "devices/tone_queue.h"

#include <new>

namespace crescent {

bool ToneQueue::reserve() {
    if (!entries_) entries_.reset(new (std::nothrow) ToneEntry[capacity]);
    return entries_ != nullptr;
}

void ToneQueue::release() {
    entries_.reset();
    clear();
}

void ToneQueue::push(const ToneEntry& entry) {
    entries_[static_cast<unsigned>((head_ + size_) % capacity)] = entry;
    ++size_;
}

ToneEntry ToneQueue::pop() {
    const ToneEntry entry = entries_[static_cast<unsigned>(head_)];
    head_ = (head_ + 1) % capacity;
    --size_;
    return entry;
}

void ToneQueue::clear() {
    head_ = 0;
    size_ = 0;
}

}  // namespace crescent
