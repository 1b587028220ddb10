#include "platform/wall_time.h"

#include "platform/platform.h"

namespace crescent::platform {

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// One engine period is 2048 / 1193180 s = 102400000000 / 59659 ns in lowest terms. Splitting
// off whole multiples of the numerator keeps every product far below the 64-bit limit.
constexpr std::int64_t periodNanosecondsNumerator = 102'400'000'000;
constexpr std::int64_t periodNanosecondsDenominator = 59'659;
static_assert(countsPerEnginePeriod * nanosecondsPerSecond ==
              periodNanosecondsNumerator * (timerClockHz / periodNanosecondsDenominator));
static_assert(timerClockHz % periodNanosecondsDenominator == 0);

}  // namespace

std::int64_t periodAt(std::int64_t nanoseconds) {
    const std::int64_t whole = nanoseconds / periodNanosecondsNumerator;
    const std::int64_t rest = nanoseconds % periodNanosecondsNumerator;
    return whole * periodNanosecondsDenominator +
           rest * periodNanosecondsDenominator / periodNanosecondsNumerator;
}

std::int64_t startOfPeriod(std::int64_t period) {
    const std::int64_t whole = period / periodNanosecondsDenominator;
    const std::int64_t rest = period % periodNanosecondsDenominator;
    // Rounded up: the first whole nanosecond at which the period has begun.
    return whole * periodNanosecondsNumerator +
           (rest * periodNanosecondsNumerator + periodNanosecondsDenominator - 1) /
               periodNanosecondsDenominator;
}

std::int64_t sampleAt(std::int64_t nanoseconds, std::int64_t sampleRate) {
    return nanoseconds / nanosecondsPerSecond * sampleRate +
           nanoseconds % nanosecondsPerSecond * sampleRate / nanosecondsPerSecond;
}

}  // namespace crescent::platform
