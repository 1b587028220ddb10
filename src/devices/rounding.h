// The conversions of the show's reals: to singles where they are stored, and to integers.
//
// Reals are stored as singles (`float`) and carried through an expression as doubles, rounded
// once where the result is stored; every function here takes its real as a double so that the
// caller's expression keeps that precision up to the conversion.
#pragma once

#include <cstdint>

#include "failure/call_site.h"

namespace crescent {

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

}  // namespace crescent
