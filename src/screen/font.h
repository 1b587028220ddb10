// The 8x8 character font of the PC character set (code page 437).
#pragma once

#include <array>
#include <cstdint>

namespace crescent {

// Eight rows from top to bottom; the most significant bit of a row is its leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

const Glyph& glyph(std::uint8_t code);

}  // namespace crescent
