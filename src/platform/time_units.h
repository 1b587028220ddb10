// The units of time the program counts in, and their exact conversions: timer-clock counts and
// engine periods (the tone engine's), nanoseconds (the wall clock's and the cost table's),
// audio samples and video frames. Integer arithmetic throughout, split where a plain product
// could leave 64 bits, so nothing drifts or overflows however long the show runs.
#pragma once

#include <cstdint>

namespace crescent::platform {

// The timer clock that paces the tone engine, in counts per second, and the engine period.
inline constexpr std::int64_t timerClockHz = 1'193'180;
inline constexpr std::int64_t countsPerEnginePeriod = 2048;
inline constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// Timer units: thousandths of a timer count (1/1,193,180,000 s), so that both engine periods
// and nanosecond costs land on whole units. One nanosecond is 1.19318 units.
inline constexpr std::int64_t timerUnitsPerCount = 1000;
inline constexpr std::int64_t timerUnitsPerSecond = timerClockHz * timerUnitsPerCount;
inline constexpr std::int64_t timerUnitsPerPeriod = countsPerEnginePeriod * timerUnitsPerCount;

// Accumulates nanoseconds as timer units, carrying the fraction so no rounding accumulates.
class TimerTime {
public:
    void addNanoseconds(std::int64_t nanoseconds) {
        // 1.19318 units per nanosecond: 119318/100000, with the remainder carried.
        carry_ += nanoseconds * 119'318;
        units_ += carry_ / 100'000;
        carry_ %= 100'000;
    }
    void advanceTo(std::int64_t units) {
        if (units > units_) {
            units_ = units;
            carry_ = 0;
        }
    }
    std::int64_t units() const { return units_; }
    std::int64_t period() const { return units_ / timerUnitsPerPeriod; }
    double seconds() const { return static_cast<double>(units_) / timerUnitsPerSecond; }

private:
    std::int64_t units_ = 0;
    std::int64_t carry_ = 0;
};
// The ratio TimerTime adds by is the timer clock's own.
static_assert(timerUnitsPerSecond == nanosecondsPerSecond * 119'318 / 100'000);

// Wall-clock nanoseconds and engine periods: the whole periods begun after `nanoseconds`, and
// the first whole nanosecond of `period`.
std::int64_t periodAt(std::int64_t nanoseconds);
std::int64_t startOfPeriod(std::int64_t period);

// The audio sample of a stream at `sampleRate` that wall time `nanoseconds` falls in.
std::int64_t sampleAt(std::int64_t nanoseconds, std::int64_t sampleRate);

// The first sample of a stream at `sampleRate` (counted from period 0's start) at or after the
// start of engine period `period`: ceil(period x 2048 x sampleRate / 1193180).
std::int64_t firstSampleOfPeriod(std::int64_t period, std::int64_t sampleRate);

// How many samples of a stream at `sampleRate` begin before timer time `units`:
// ceil(units x sampleRate / units per second).
std::int64_t samplesBefore(std::int64_t units, std::int64_t sampleRate);

// How many frames of a video at `framesPerSecond` are due by timer time `units`: frames 0 to
// floor(units x framesPerSecond / units per second).
std::int64_t framesBy(std::int64_t units, std::int64_t framesPerSecond);

}  // namespace crescent::platform
