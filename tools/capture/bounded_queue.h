// A queue of at most a fixed number of items between one producing and one consuming thread,
// so that a producer faster than its consumer waits instead of filling memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace crescent::capture {

template <typename Item>
class BoundedQueue {
public:
    explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}

    // Producer: appends `item`, waiting while the queue is full. False, dropping the item,
    // once the consumer has given up.
    bool push(Item item) {
        std::unique_lock lock(mutex_);
        roomOrEnd_.wait(lock, [&] { return items_.size() < capacity_ || abandoned_; });
        if (abandoned_) return false;
        items_.push_back(std::move(item));
        itemOrEnd_.notify_one();
        return true;
    }

    // Producer: no more items will come.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        itemOrEnd_.notify_one();
    }

    // Consumer: the oldest item, waiting for one; nothing once the queue is closed and empty.
    std::optional<Item> pop() {
        std::unique_lock lock(mutex_);
        itemOrEnd_.wait(lock, [&] { return !items_.empty() || closed_; });
        if (items_.empty()) return std::nullopt;
        Item item = std::move(items_.front());
        items_.pop_front();
        roomOrEnd_.notify_one();
        return item;
    }

    // Consumer: takes nothing more; waiting and later pushes fail, and the waiting items go.
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        closed_ = true;
        items_.clear();
        roomOrEnd_.notify_one();
        itemOrEnd_.notify_one();
    }

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable roomOrEnd_;
    std::condition_variable itemOrEnd_;
    std::deque<Item> items_;
    bool closed_ = false;
    bool abandoned_ = false;
};

}  // namespace crescent::capture
