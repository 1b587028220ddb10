#include "screen/pixels.h"

#include "devices/rounding.h"
#include "failure/run_failure.h"

namespace crescent {

std::int16_t pixelCoordinate(float r, CallSite site) {
    // The 32-bit value wraps into 16 bits: a coordinate far off the screen stays legal.
    return static_cast<std::int16_t>(roundToLong(r, site));
}

Point pixelPoint(RealPoint p, CallSite site) {
    const std::int16_t x = pixelCoordinate(p.x, site);
    return Point{x, pixelCoordinate(p.y, site)};
}

void setPixel(Screen& screen, RealPoint p, std::int16_t colour, CallSite site) {
    setPixel(screen, pixelPoint(p, site), colour, site);
}

}  // namespace crescent
