// The show's numeric rules: its one random sequence and the conversions of reals to integers.
//
// Reals are stored as singles (`float`) and carried through an expression as doubles, rounded
// once where the result is stored; every function here takes its real as a double so that the
// caller's expression keeps that precision up to the conversion.
#pragma once

#include <cstdint>

#include "failure/call_site.h"

namespace crescent {

// The 24-bit state of the linear congruential sequence; never re-seeded.
struct RandomState {
    static constexpr std::uint32_t start = 327680;
    std::uint32_t value = start;
};

// Advances the state and returns state / 2^24, a single in [0, 1).
float nextRandom(RandomState& state);

// Stores a real: an expression carried in double precision is rounded to single precision
// once, where its result is kept in a real variable.
inline float storeSingle(double value) {
    return static_cast<float>(value);
}

// The largest integral value not above x, still a real.
double floorOf(double x);

// Nearest integer, ties to even; "Overflow" when the rounded value leaves the 16-bit range.
std::int16_t roundToInt(double x, CallSite site = CallSite::here());

// Nearest integer, ties to even; "Overflow" when the rounded value leaves the 32-bit range.
std::int32_t roundToLong(double x, CallSite site = CallSite::here());

// The low 32 bits of the two's complement product, with no overflow detection.
constexpr std::int32_t product32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// A counted loop over a single-precision counter from 1 to `limit` in steps of 1, with an
// empty body; returns the counter's final value (limit + 1 for the show's limits). The counter
// is kept in memory the compiler must honour, so the loop really runs.
float countedRealLoop(float limit);

}  // namespace crescent
