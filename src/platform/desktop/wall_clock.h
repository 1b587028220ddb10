// The wall clock the desktop paces the show by and the tone engine counts its periods on.
#pragma once

#include <chrono>
#include <cstdint>

namespace crescent::platform {

class WallClock {
public:
    // Nanoseconds since the clock was made; safe to read from any thread.
    std::int64_t nanoseconds() const;

    // Whole engine periods begun after `nanoseconds`, and the first nanosecond of `period`.
    // Both are exact for any run length: no floating point, no overflow.
    static std::int64_t periodAt(std::int64_t nanoseconds);
    static std::int64_t startOfPeriod(std::int64_t period);
    // The audio sample of a stream at `sampleRate` that `nanoseconds` falls in.
    static std::int64_t sampleAt(std::int64_t nanoseconds, std::int64_t sampleRate);

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace crescent::platform
