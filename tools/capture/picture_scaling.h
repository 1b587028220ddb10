// The picture enlarged for the compressed formats: each pixel becomes 5x6 device pixels,
// nearest neighbour, so 320x200 becomes 1600x1200 square pixels, exactly 4:3, and neither the
// halved colour resolution of 4:2:0 nor a player's own scaling can blur a one-pixel line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/picture.h"

namespace crescent::capture {

inline constexpr int pixelWidthScale = 5;
inline constexpr int pixelHeightScale = 6;
inline constexpr int scaledWidth = platform::screenWidth * pixelWidthScale;
inline constexpr int scaledHeight = platform::screenHeight * pixelHeightScale;

// A plane of 8-bit samples, rows `stride` bytes apart.
struct Plane {
    std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;
};

// Writes the picture as 1600x1200 BT.601 studio-range YCbCr 4:2:0: a 1600x1200 luma plane
// and two 800x600 colour-difference planes. Six rows per pixel are three colour rows exactly;
// five columns per pixel are two and a half, so a colour sample that straddles two pixels
// takes the mean of both, and those at each pixel's centre are the pixel's own.
void scaleToYuv420(const Picture& picture, Plane y, Plane cb, Plane cr);

}  // namespace crescent::capture
