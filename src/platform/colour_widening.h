// The one widening of a palette component from the display's 6 bits to the 8 bits of today's
// displays and image files, shared by every platform and tool that shows the picture.
#pragma once

#include <cstdint>

namespace crescent::platform {

// Shows v (0..63) as the nearest of 0..255 on the same scale, so that 0 stays black and 63
// becomes full intensity: (v x 255 + 31) / 63, rounded to the nearest.
constexpr std::uint8_t widenComponent(std::uint8_t v) {
    return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

}  // namespace crescent::platform
