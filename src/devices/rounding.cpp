#include "devices/rounding.h"

#include <cmath>

#include "failure/run_failure.h"

namespace crescent {

namespace {

// Ties to even regardless of the floating-point environment's rounding mode.
double roundHalfEven(double x) {
    const double lower = std::floor(x);
    const double fraction = x - lower;
    if (fraction > 0.5) return lower + 1.0;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

double floorOf(double x) {
    return std::floor(x);
}

std::int16_t roundToInt(double x, CallSite site) {
    const double rounded = roundHalfEven(x);
    // The negated test also catches NaN, which has no integer to round to.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) raiseFailure(FailureCode::overflow, site);
    return static_cast<std::int16_t>(rounded);
}

std::int32_t roundToLong(double x, CallSite site) {
    const double rounded = roundHalfEven(x);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        raiseFailure(FailureCode::overflow, site);
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace crescent
