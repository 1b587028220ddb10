// Tells, from nothing but the times a sound device asks for its blocks, when it has gone
// without samples: its thread, or the whole process, was held up for longer than the sound
// it had been given lasts, so it has played a gap of silence of its own.
#pragma once

#include <cstdint>

#include "platform/time_units.h"

namespace crescent::shared {

class StallWatch {
public:
    // A gap shorter than this past the end of what the device held is taken for a device that
    // asks a little late or runs a little slow, not for one that went without: any longer,
    // and the silence it plays splits a tone in two.
    static constexpr std::int64_t tolerance = 2'000'000;  // ns

    explicit StallWatch(std::int64_t sampleRate) : sampleRate_(sampleRate) {}

    // The device asks, at `now` (ns on a steady clock), for a block of `samples` samples;
    // whether it went without sound since it asked for the last one.
    bool wentWithout(std::int64_t now, std::int64_t samples) {
        bool without = false;
        if (asked_) {
            // What the device still holds of the sound it was given, by the clock.
            held_ -= now - last_;
            without = held_ < -tolerance;
            if (held_ < 0) held_ = 0;
        }
        asked_ = true;
        last_ = now;
        held_ += samples * platform::nanosecondsPerSecond / sampleRate_;
        return without;
    }

private:
    const std::int64_t sampleRate_;
    bool asked_ = false;
    std::int64_t last_ = 0;  // ns
    std::int64_t held_ = 0;  // ns
};

}  // namespace crescent::shared
