#include "platform/time_units.h"

#include <numeric>

namespace crescent::platform {

namespace {

// One engine period is 2048 / 1193180 s = 102400000000 / 59659 ns in lowest terms. Splitting
// off whole multiples of the numerator keeps every product far below the 64-bit limit.
constexpr std::int64_t periodNanosecondsNumerator = 102'400'000'000;
constexpr std::int64_t periodNanosecondsDenominator = 59'659;
static_assert(countsPerEnginePeriod * nanosecondsPerSecond ==
              periodNanosecondsNumerator * (timerClockHz / periodNanosecondsDenominator));
static_assert(timerClockHz % periodNanosecondsDenominator == 0);

// value x numerator / denominator, rounded down or up, for any non-negative value whose whole
// multiples of the denominator fit: the rest's product stays below denominator x numerator.
std::int64_t scaledDown(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    return value / denominator * numerator + value % denominator * numerator / denominator;
}

std::int64_t scaledUp(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    return value / denominator * numerator +
           (value % denominator * numerator + denominator - 1) / denominator;
}

}  // namespace

std::int64_t periodAt(std::int64_t nanoseconds) {
    return scaledDown(nanoseconds, periodNanosecondsDenominator, periodNanosecondsNumerator);
}

std::int64_t startOfPeriod(std::int64_t period) {
    return scaledUp(period, periodNanosecondsNumerator, periodNanosecondsDenominator);
}

std::int64_t sampleAt(std::int64_t nanoseconds, std::int64_t sampleRate) {
    return scaledDown(nanoseconds, sampleRate, nanosecondsPerSecond);
}

std::int64_t firstSampleOfPeriod(std::int64_t period, std::int64_t sampleRate) {
    const std::int64_t common = std::gcd(countsPerEnginePeriod * sampleRate, timerClockHz);
    return scaledUp(period, countsPerEnginePeriod * sampleRate / common, timerClockHz / common);
}

std::int64_t samplesBefore(std::int64_t units, std::int64_t sampleRate) {
    return scaledUp(units, sampleRate, timerUnitsPerSecond);
}

std::int64_t framesBy(std::int64_t units, std::int64_t framesPerSecond) {
    return scaledDown(units, framesPerSecond, timerUnitsPerSecond) + 1;
}

}  // namespace crescent::platform
