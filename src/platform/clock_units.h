// Conversions between virtual nanoseconds, timer-clock time and engine periods, kept exact.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace crescent::platform {

// Timer time is counted in thousandths of a timer count (1/1,193,180,000 s), so that both
// engine periods and nanosecond costs land on whole units without drift.
inline constexpr std::int64_t timerUnitsPerSecond = timerClockHz * 1000;
inline constexpr std::int64_t timerUnitsPerPeriod = countsPerEnginePeriod * 1000;

// Accumulates nanoseconds as timer units, carrying the fraction so no rounding accumulates.
class TimerTime {
public:
    void addNanoseconds(std::int64_t nanoseconds) {
        // One nanosecond is 1.19318 units: add 119318/100000 per nanosecond with a carry.
        carry_ += nanoseconds * 119318;
        units_ += carry_ / 100000;
        carry_ %= 100000;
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

}  // namespace crescent::platform
