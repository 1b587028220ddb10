#include "screen/circle.h"

#include <cmath>

#include "devices/rounding.h"
#include "failure/run_failure.h"
#include "pacing/pacer.h"
#include "screen/pixels.h"

namespace crescent {

namespace {

constexpr std::int32_t largestRadius = 32767;

// The midpoint circle walk over one eighth of a circle of radius r, from the top of the circle
// toward 45 degrees. Each step hands `plot` the eight mirrored offsets, horizontal ones
// unscaled and vertical ones scaled by the aspect factor; the step that reaches x >= y is
// plotted too. Returns the number of offsets handed out.
template <class Plot>
std::int32_t walkCircle(std::int32_t r, Plot plot) {
    std::int32_t x = 0;
    std::int32_t y = r;
    std::int32_t decision = 1 - r;
    std::int32_t points = 0;
    for (;;) {
        const std::int32_t sy = scaledOffset(y);
        const std::int32_t sx = scaledOffset(x);
        plot(x, sy);
        plot(-x, sy);
        plot(x, -sy);
        plot(-x, -sy);
        plot(y, sx);
        plot(-y, sx);
        plot(y, -sx);
        plot(-y, -sx);
        points += 8;
        if (x >= y) return points;
        if (decision >= 0) {
            decision += 2 * (x - y) + 5;
            --y;
        } else {
            decision += 2 * x + 3;
        }
        ++x;
    }
}

// The radius as a whole number of pixels, after the checks that refuse it.
std::int32_t checkedRadius(float radius, CallSite site) {
    if (std::signbit(radius)) raiseFailure(FailureCode::illegalFunctionCall, site);
    const std::int32_t r = roundToLong(radius, site);
    if (r > largestRadius) raiseFailure(FailureCode::overflow, site);
    return r;
}

}  // namespace

void drawCircle(Screen& screen, Point centre, float radius, std::int16_t colour, CallSite site) {
    screen.graphicsCursor = centre;
    requireGraphicsMode(screen, site);
    if (colour < -1) raiseFailure(FailureCode::illegalFunctionCall, site);
    const std::int32_t r = checkedRadius(radius, site);
    const std::uint8_t index = colourOrForeground(screen, colour);

    const ClipRect& clip = screen.clipRect;
    const std::int32_t cx = centre.x;
    const std::int32_t cy = centre.y;
    const std::int32_t height = scaledOffset(r);
    std::int32_t points = 0;
    if (cx - r >= clip.left && cx + r <= clip.right && cy - height >= clip.top &&
        cy + height <= clip.bottom) {
        // The whole ellipse is on the screen, as every moon circle is: no point needs a test.
        std::uint8_t* middle = screen.row(cy) + cx;
        points = walkCircle(r, [middle, index](std::int32_t dx, std::int32_t dy) {
            middle[dy * screenWidth + dx] = index;
        });
    } else if (cx + r >= clip.left && cx - r <= clip.right && cy + height >= clip.top &&
               cy - height <= clip.bottom) {
        // Partly visible: points off the screen are skipped, never wrapped onto another row.
        walkCircle(r, [&screen, &clip, &points, cx, cy, index](std::int32_t dx, std::int32_t dy) {
            const std::int32_t x = cx + dx;
            const std::int32_t y = cy + dy;
            if (clip.contains(x, y)) {
                screen.row(y)[x] = index;
                ++points;
            }
        });
    }
    if (points > 0) screen.display.invalidate();
    screen.pacer.spend(cost::drawingCall + points * cost::linePixel);
}

void drawCircle(Screen& screen, RealPoint centre, float radius, std::int16_t colour,
                CallSite site) {
    drawCircle(screen, pixelPoint(centre, site), radius, colour, site);
}

}  // namespace crescent
