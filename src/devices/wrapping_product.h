// Integer arithmetic that wraps around as the PC's 32-bit registers do.
#pragma once

#include <cstdint>

namespace crescent {

// The low 32 bits of the two's complement product, with no overflow detection.
constexpr std::int32_t product32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace crescent
