// The wall clock the desktop paces the show by and the tone engine counts its periods on
// (counted in periods and samples by platform/time_units.h).
#pragma once

#include <chrono>
#include <cstdint>

namespace crescent::posix {

class WallClock {
public:
    // Nanoseconds since the clock was made; safe to read from any thread.
    std::int64_t nanoseconds() const;

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace crescent::posix
