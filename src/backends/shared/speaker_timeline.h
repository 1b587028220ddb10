// The speaker's changes on their way from the tone engine to whatever makes them audible.
//
// The tone engine runs on the show's thread and stamps each change with its engine period; the
// sound is rendered elsewhere (the desktop's audio thread, or the capture tool after the fact).
// This ring is the only thing the two sides share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/platform.h"

namespace crescent {

using platform::SpeakerChange;

// A single-producer single-consumer ring of speaker events, lock-free. One thread pushes, one
// (possibly other) thread peeks and pops. The storage is allocated once, by the constructor.
class SpeakerTimeline {
public:
    explicit SpeakerTimeline(std::size_t capacity = 8192);

    std::size_t capacity() const { return capacity_; }

    // Producer side: appends `event`; returns false, changing nothing, when the ring is full.
    bool push(const SpeakerChange& event);

    // Consumer side: the oldest event not yet popped, or nothing when none is waiting.
    std::optional<SpeakerChange> peek() const;
    // Consumer side: drops the oldest event. Precondition: `peek()` has just returned one.
    void pop();

private:
    const std::size_t capacity_;
    const std::unique_ptr<SpeakerChange[]> slots_;
    // Both counters only ever grow; an event's slot is its number modulo the capacity. Each
    // side writes its own counter and reads the other's, so they live on separate cache lines.
    alignas(64) std::atomic<std::size_t> popped_{0};
    alignas(64) std::atomic<std::size_t> pushed_{0};
};

}  // namespace crescent
