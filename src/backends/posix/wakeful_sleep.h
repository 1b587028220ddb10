// The desktop's sleep: until a time, or sooner when something arrives that the program answers
// at once, a stop signal or an event on a display's connection, so that neither has to wait
// for the next turn of a polling loop.
#pragma once

#include <cstdint>

namespace crescent::posix {

// Sleeps for up to `nanoseconds`, ending early when a stop signal comes or when `connection`
// (a socket, or -1 for none) has something to read. Returns whether the connection has.
bool sleepUnlessWoken(std::int64_t nanoseconds, int connection);

}  // namespace crescent::posix
