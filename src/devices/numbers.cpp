/*
 * Steps a random sequence whose state the caller holds, and turns reals into integers, rounding
 * ties to even before the range check.
 */
#include "devices/numbers.h"

#include <cmath>

#include "failure/run_failure.h"

namespace crescent {

namespace {

constexpr std::uint32_t randomMultiplier = 0xFD43FD;
constexpr std::uint32_t randomIncrement = 0xC39EC3;
constexpr std::uint32_t randomMask = 0xFFFFFF;

// Ties to even regardless of the floating-point environment's rounding mode.
double roundHalfEven(double x) {
    const double lower = std::floor(x);
    const double fraction = x - lower;
    if (fraction > 0.5) return lower + 1.0;
    if (fraction < 0.5) return lower;
    // 2.5 gives 2 and 3.5 gives 4; -2.5 has lower -3, which is odd, so it gives -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

float nextRandom(RandomState& state) {
    // The unsigned product may wrap at 32 bits; the low 24 bits kept here are unaffected.
    state.value = (state.value * randomMultiplier + randomIncrement) & randomMask;
    // A float holds 24 bits exactly, so the largest state cannot round up to 1.
    return static_cast<float>(state.value) / 16777216.0f;
}

double floorOf(double x) {
    return std::floor(x);
}

std::int16_t roundToInt(double x, CallSite site) {
    // 32767.4 passes as 32767, but 32767.5 ties to 32768 and overflows.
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

float countedRealLoop(float limit) {
    volatile float counter = 1.0f;
    while (counter <= limit) counter = counter + 1.0f;
    return counter;
}

}  // namespace crescent
