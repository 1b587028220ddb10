// Single pixels, and the conventions every drawing operation shares: the graphics-mode
// requirement, colour arguments, and real coordinates turned into pixel coordinates.
#pragma once

#include <cstdint>

#include "failure/call_site.h"
#include "failure/run_failure.h"
#include "pacing/pacer.h"
#include "screen/screen.h"

namespace crescent {

// A real coordinate as a pixel coordinate: rounded to a 32-bit integer (ties to even,
// "Overflow" when out of range), of which the low 16 bits are read as a signed value.
std::int16_t pixelCoordinate(float r, CallSite site = CallSite::here());

// Both coordinates of `p` through `pixelCoordinate`, x first.
Point pixelPoint(RealPoint p, CallSite site = CallSite::here());

// "Illegal function call" unless the screen is in the graphics mode.
inline void requireGraphicsMode(const Screen& screen, CallSite site) {
    if (screen.mode != ScreenMode::graphics) raiseFailure(FailureCode::illegalFunctionCall, site);
}

// The pixel value a colour argument writes: its low 8 bits, so 256 writes 0 and -1 writes 255.
constexpr std::uint8_t colourIndex(std::int16_t colour) {
    return static_cast<std::uint8_t>(colour);
}

// A colour argument where -1 stands for the current foreground colour.
constexpr std::uint8_t colourOrForeground(const Screen& screen, std::int16_t colour) {
    return colour == -1 ? screen.foreground : colourIndex(colour);
}

// Writes the low 8 bits of `colour` at `p` when it lies inside the clip rectangle; the
// graphics cursor moves to `p` either way. Inline, like `pixelAt`: the mirror copy and the
// night sky call them some 120,000 times a scene.
inline void setPixel(Screen& screen, Point p, std::int16_t colour,
                     CallSite site = CallSite::here()) {
    screen.graphicsCursor = p;
    requireGraphicsMode(screen, site);
    if (screen.clipRect.contains(p.x, p.y)) {
        screen.row(p.y)[p.x] = colourIndex(colour);
        screen.pacer.pictureChanged();
    }
    screen.pacer.spend(cost::singlePixel);
}

void setPixel(Screen& screen, RealPoint p, std::int16_t colour, CallSite site = CallSite::here());

// The pixel's value 0..255, or -1 outside the clip rectangle. Leaves the graphics cursor.
inline std::int16_t pixelAt(Screen& screen, Point p, CallSite site = CallSite::here()) {
    requireGraphicsMode(screen, site);
    const std::int16_t value = screen.clipRect.contains(p.x, p.y) ? screen.row(p.y)[p.x] : -1;
    screen.pacer.spend(cost::singlePixel);
    return value;
}

}  // namespace crescent
