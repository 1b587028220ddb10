#include "backends/shared/speaker_timeline.h"

namespace crescent {

SpeakerTimeline::SpeakerTimeline(std::size_t capacity)
    : capacity_(capacity), slots_(std::make_unique<SpeakerChange[]>(capacity)) {}

bool SpeakerTimeline::push(const SpeakerChange& event) {
    const std::size_t pushed = pushed_.load(std::memory_order_relaxed);
    // Acquire: the consumer has finished reading a slot before it counts it as popped.
    if (pushed - popped_.load(std::memory_order_acquire) == capacity_) return false;
    slots_[pushed % capacity_] = event;
    // Release: the slot is written before the consumer can see it counted.
    pushed_.store(pushed + 1, std::memory_order_release);
    return true;
}

std::optional<SpeakerChange> SpeakerTimeline::peek() const {
    const std::size_t popped = popped_.load(std::memory_order_relaxed);
    if (pushed_.load(std::memory_order_acquire) == popped) return std::nullopt;
    return slots_[popped % capacity_];
}

void SpeakerTimeline::pop() {
    popped_.store(popped_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace crescent
