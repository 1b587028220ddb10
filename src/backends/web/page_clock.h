// The page's monotonic clock, performance.now()'s milliseconds, counted in nanoseconds from
// the moment the show began.
#pragma once

#include <cmath>
#include <cstdint>

namespace crescent::web {

class PageClock {
public:
    explicit PageClock(double startMilliseconds) : start_(startMilliseconds) {}

    // Nanoseconds since the start at the page's `milliseconds`.
    std::int64_t nanosecondsAt(double milliseconds) const {
        return std::llround((milliseconds - start_) * 1e6);
    }

private:
    const double start_;
};

}  // namespace crescent::web
