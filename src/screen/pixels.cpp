#include "screen/pixels.h"

#include "devices/numbers.h"
#include "devices/pacing.h"
#include "program/run_failure.h"

namespace crescent {

std::int16_t pixelCoordinate(float r, CallSite site) {
    // The 32-bit value wraps into 16 bits: a coordinate far off the screen stays legal.
    return static_cast<std::int16_t>(roundToLong(r, site));
}

Point pixelPoint(RealPoint p, CallSite site) {
    const std::int16_t x = pixelCoordinate(p.x, site);
    return Point{x, pixelCoordinate(p.y, site)};
}

void requireGraphicsMode(const Screen& screen, CallSite site) {
    if (screen.mode != ScreenMode::graphics) raiseFailure(FailureCode::illegalFunctionCall, site);
}

void setPixel(Screen& screen, Point p, std::int16_t colour, CallSite site) {
    screen.graphicsCursor = p;
    requireGraphicsMode(screen, site);
    if (screen.clipRect.contains(p.x, p.y)) {
        screen.row(p.y)[p.x] = colourIndex(colour);
        screen.display.invalidate();
    }
    screen.pacer.spend(cost::singlePixel);
}

void setPixel(Screen& screen, RealPoint p, std::int16_t colour, CallSite site) {
    setPixel(screen, pixelPoint(p, site), colour, site);
}

std::int16_t pixelAt(Screen& screen, Point p, CallSite site) {
    requireGraphicsMode(screen, site);
    const std::int16_t value = screen.clipRect.contains(p.x, p.y) ? screen.row(p.y)[p.x] : -1;
    screen.pacer.spend(cost::singlePixel);
    return value;
}

}  // namespace crescent
