/*
 * Steps the caller's state in place and scales it to a fraction.
 */
#include "devices/random_sequence.h"

namespace crescent {

namespace {

constexpr std::uint32_t randomMultiplier = 0xFD43FD;
constexpr std::uint32_t randomIncrement = 0xC39EC3;
constexpr std::uint32_t randomMask = 0xFFFFFF;

}  // namespace

float nextRandom(RandomState& state) {
    // Wrapping at 2^32 keeps the low 24 bits exact.
    state.value = (state.value * randomMultiplier + randomIncrement) & randomMask;
    return static_cast<float>(state.value) / 16777216.0f;
}

}  // namespace crescent
