// Single pixels, and the conventions every drawing operation shares: the graphics-mode
// requirement, colour arguments, and real coordinates turned into pixel coordinates.
#pragma once

#include <cstdint>

#include "program/call_site.h"
#include "screen/screen.h"

namespace crescent {

// A real coordinate as a pixel coordinate: rounded to a 32-bit integer (ties to even,
// "Overflow" when out of range), of which the low 16 bits are read as a signed value.
std::int16_t pixelCoordinate(float r, CallSite site = CallSite::here());

// Both coordinates of `p` through `pixelCoordinate`, x first.
Point pixelPoint(RealPoint p, CallSite site = CallSite::here());

// "Illegal function call" unless the screen is in the graphics mode.
void requireGraphicsMode(const Screen& screen, CallSite site);

// The pixel value a colour argument writes: its low 8 bits, so 256 writes 0 and -1 writes 255.
constexpr std::uint8_t colourIndex(std::int16_t colour) {
    return static_cast<std::uint8_t>(colour);
}

// A colour argument where -1 stands for the current foreground colour.
constexpr std::uint8_t colourOrForeground(const Screen& screen, std::int16_t colour) {
    return colour == -1 ? screen.foreground : colourIndex(colour);
}

// Writes the low 8 bits of `colour` at `p` when it lies inside the clip rectangle; the
// graphics cursor moves to `p` either way.
void setPixel(Screen& screen, Point p, std::int16_t colour, CallSite site = CallSite::here());
void setPixel(Screen& screen, RealPoint p, std::int16_t colour, CallSite site = CallSite::here());

// The pixel's value 0..255, or -1 outside the clip rectangle. Leaves the graphics cursor.
std::int16_t pixelAt(Screen& screen, Point p, CallSite site = CallSite::here());

}  // namespace crescent
