// The show's one random sequence: a 24-bit linear congruential generator, never re-seeded.
#pragma once

#include <cstdint>

namespace crescent {

// The 24-bit state of the linear congruential sequence; never re-seeded.
struct RandomState {
    static constexpr std::uint32_t start = 327680;
    std::uint32_t value = start;
};

// Advances the state and returns state / 2^24, a single in [0, 1).
float nextRandom(RandomState& state);

}  // namespace crescent
