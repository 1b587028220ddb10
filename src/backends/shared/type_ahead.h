// The keyboard's type-ahead queue: the PC's keeps 15 entries, and a key typed into a full
// queue is lost (the PC beeps; here it is simply dropped).
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/platform.h"

namespace crescent::shared {

using platform::KeyEntry;

class TypeAhead {
public:
    static constexpr std::size_t capacity = 15;

    void type(const KeyEntry& entry) {
        if (size_ == capacity) return;
        entries_[(first_ + size_) % capacity] = entry;
        ++size_;
    }

    std::optional<KeyEntry> take() {
        if (size_ == 0) return std::nullopt;
        const KeyEntry entry = entries_[first_];
        first_ = (first_ + 1) % capacity;
        --size_;
        return entry;
    }

    void clear() { size_ = 0; }
    bool empty() const { return size_ == 0; }

private:
    std::array<KeyEntry, capacity> entries_{};
    std::size_t first_ = 0;
    std::size_t size_ = 0;
};

}  // namespace crescent::shared
