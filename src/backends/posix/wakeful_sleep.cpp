#include "backends/posix/wakeful_sleep.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "backends/posix/signals.h"
#include "platform/time_units.h"

namespace crescent::posix {

bool sleepUnlessWoken(std::int64_t nanoseconds, int connection) {
    pollfd watched[2] = {{stopSignalWake(), POLLIN, 0}, {connection, POLLIN, 0}};
    const std::int64_t wait = std::max<std::int64_t>(nanoseconds, 0);
    const timespec timeout{static_cast<std::time_t>(wait / platform::nanosecondsPerSecond),
                           static_cast<long>(wait % platform::nanosecondsPerSecond)};
    // A negative descriptor is left out by poll itself. An interrupted wait simply ends early:
    // the caller looks at the time and at what has been reported before it sleeps again.
    if (ppoll(watched, 2, &timeout, nullptr) <= 0) return false;
    if (watched[0].revents != 0) takeStopSignalWakes();
    return watched[1].revents != 0;
}

}  // namespace crescent::posix
