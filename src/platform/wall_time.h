// The wall clock's nanoseconds counted in engine periods and audio samples, exactly, for the
// platforms that run the show in real time.
#pragma once

#include <cstdint>

namespace crescent::platform {

// Whole engine periods begun after `nanoseconds`, and the first nanosecond of `period`. Both
// are exact for any run length: no floating point, no overflow.
std::int64_t periodAt(std::int64_t nanoseconds);
std::int64_t startOfPeriod(std::int64_t period);
// The audio sample of a stream at `sampleRate` that `nanoseconds` falls in.
std::int64_t sampleAt(std::int64_t nanoseconds, std::int64_t sampleRate);

}  // namespace crescent::platform
