// The picture's colours as video carries them: BT.601 in studio range (Y 16..235, Cb and Cr
// 16..240), which is what players assume of standard-definition video that says nothing else.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace crescent::capture {

struct YCbCr {
    std::uint8_t y = 0;
    std::uint8_t cb = 0;
    std::uint8_t cr = 0;
    friend bool operator==(const YCbCr&, const YCbCr&) = default;
};

// BT.601 studio range of an 8-bit red, green, blue.
YCbCr studioYCbCr(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Every palette entry widened as the display shows it, then converted.
std::array<YCbCr, 256> studioColours(const platform::PaletteColours& palette);

}  // namespace crescent::capture
