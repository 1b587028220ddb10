/*
 * Counts from the object's creation on the steady clock, so setting the system's time never moves
 * it.
 */
#include "backends/posix/wall_clock.h"

namespace crescent::posix {

std::int64_t WallClock::nanoseconds() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
}

}  // namespace crescent::posix
