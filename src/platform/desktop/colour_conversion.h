// The one conversion from the palette's 6-bit intensities to the 8 bits a display shows.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace crescent::platform {

// 0..63 spread evenly over 0..255, rounded to nearest: 0 stays black, 63 is full brightness,
// and each of the 64 steps stays a distinct level.
constexpr std::uint8_t widenIntensity(std::uint8_t intensity) {
    return static_cast<std::uint8_t>((intensity * 255 + 31) / 63);
}

// A palette entry as an opaque 32-bit ARGB pixel.
constexpr std::uint32_t argbOf(const Rgb6& colour) {
    return 0xFF000000u | static_cast<std::uint32_t>(widenIntensity(colour.red)) << 16 |
           static_cast<std::uint32_t>(widenIntensity(colour.green)) << 8 |
           widenIntensity(colour.blue);
}

}  // namespace crescent::platform
