#include "screen/line.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "failure/run_failure.h"
#include "pacing/pacer.h"
#include "screen/pixels.h"

namespace crescent {

namespace {

enum OutFlag : unsigned { leftOf = 1, rightOf = 2, above = 4, below = 8 };

unsigned outCode(std::int32_t x, std::int32_t y, const ClipRect& clip) {
    return (x < clip.left ? leftOf : 0u) | (x > clip.right ? rightOf : 0u) |
           (y < clip.top ? above : 0u) | (y > clip.bottom ? below : 0u);
}

int bitLength(std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    int bits = 0;
    for (; magnitude != 0; magnitude >>= 1) ++bits;
    return bits;
}

// The clipping divisions are 16-bit ones: a quotient that could need more than 15 bits, its
// dividend more than 14 bits longer than its divisor, does not fit.
void requireShortQuotient(std::int64_t dividend, std::int64_t divisor, CallSite site) {
    if (bitLength(dividend) - bitLength(divisor) > 14) raiseFailure(FailureCode::overflow, site);
}

// Where the line from (u, w) with extent (du, dw) meets u = edge: w + dw * (edge - u) / du,
// rounded half away from zero. The whole part of dw / du and twice the remainder's share are
// divided separately so that every step stays an exact integer division.
std::int32_t crossing(std::int32_t u, std::int32_t w, std::int32_t du, std::int32_t dw,
                      std::int32_t edge, CallSite site) {
    const std::int64_t t = edge - u;
    requireShortQuotient(dw, du, site);
    const std::int64_t q = dw / du;
    const std::int64_t r = dw - q * du;
    const std::int64_t twiceShare = 2 * r * t;
    requireShortQuotient(twiceShare, du, site);
    const std::int64_t v = twiceShare / du;
    // v is twice the remainder's share truncated toward zero; halving it rounded outward
    // rounds the share half away from zero.
    return static_cast<std::int32_t>(w + q * t + ((v >= 0 ? v + 1 : v) >> 1));
}

// The quarter-offset walk: `major` steps along the line's long axis, moving one pixel along
// the short axis as well whenever the ideal line, shifted a quarter pixel forward, has crossed
// into the next pixel. Both end points land exactly. Relies on the caller's clipping: every
// pixel from `at` onward lies in the picture.
void walkLine(std::uint8_t* at, int major, int minor, std::ptrdiff_t straight,
              std::ptrdiff_t diagonal, std::uint8_t index) {
    int error = 4 * minor - major;
    *at = index;
    for (int step = 0; step < major; ++step) {
        if (error < 0) {
            error += 4 * minor;
            at += straight;
        } else {
            error += 4 * (minor - major);
            at += diagonal;
        }
        *at = index;
    }
}

// Draws the accepted line from its left end point; returns the number of pixels drawn.
// Relies on the caller's clipping: both end points lie inside the picture.
std::int32_t paintLine(Screen& screen, Point a, Point b, std::uint8_t index) {
    if (a.y == b.y) {
        const int left = a.x < b.x ? a.x : b.x;
        const int length = std::abs(b.x - a.x) + 1;
        std::memset(screen.row(a.y) + left, index, static_cast<std::size_t>(length));
        return length;
    }
    if (b.x < a.x) std::swap(a, b);
    const int across = b.x - a.x;
    const int down = std::abs(b.y - a.y);
    const std::ptrdiff_t rowStep = b.y > a.y ? screenWidth : -screenWidth;
    std::uint8_t* start = screen.row(a.y) + a.x;
    if (down < across) {
        walkLine(start, across, down, 1, rowStep + 1, index);
        return across + 1;
    }
    walkLine(start, down, across, rowStep, rowStep + 1, index);
    return down + 1;
}

// One line as `drawLine` draws it, without the cursor, mode check or pacing that belong to the
// whole call; returns the number of pixels drawn.
std::int32_t drawClippedLine(Screen& screen, Point p, Point q, std::uint8_t index, CallSite site) {
    const ClipRect& clip = screen.clipRect;
    LineEnds ends{p, q};
    // Most lines lie wholly on the screen and need no clipping at all.
    if (!clip.contains(p.x, p.y) || !clip.contains(q.x, q.y)) {
        const std::optional<LineEnds> clipped = clipLine(p, q, clip, site);
        if (!clipped) return 0;
        ends = *clipped;
    }
    const std::int32_t pixels = paintLine(screen, ends.p, ends.q, index);
    screen.display.invalidate();
    return pixels;
}

void chargeLinePixels(Screen& screen, std::int32_t pixels) {
    screen.pacer.spend(cost::drawingCall + pixels * cost::linePixel);
}

}  // namespace

std::optional<LineEnds> clipLine(Point p, Point q, const ClipRect& clip, CallSite site) {
    std::int32_t px = p.x, py = p.y, qx = q.x, qy = q.y;
    unsigned pCode = outCode(px, py, clip);
    unsigned qCode = outCode(qx, qy, clip);
    for (;;) {
        if ((pCode | qCode) == 0) {
            // Every move lands between the two end points, so both still fit in 16 bits.
            return LineEnds{{static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)},
                            {static_cast<std::int16_t>(qx), static_cast<std::int16_t>(qy)}};
        }
        if ((pCode & qCode) != 0) return std::nullopt;
        if (pCode == 0) {
            std::swap(px, qx);
            std::swap(py, qy);
            std::swap(pCode, qCode);
        }
        // A zero extent cannot reach the divisions: both ends would share the flag.
        const std::int32_t dx = qx - px;
        const std::int32_t dy = qy - py;
        if ((pCode & leftOf) != 0) {
            py = crossing(px, py, dx, dy, clip.left, site);
            px = clip.left;
        } else if ((pCode & rightOf) != 0) {
            py = crossing(px, py, dx, dy, clip.right, site);
            px = clip.right;
        } else if ((pCode & above) != 0) {
            px = crossing(py, px, dy, dx, clip.top, site);
            py = clip.top;
        } else {
            px = crossing(py, px, dy, dx, clip.bottom, site);
            py = clip.bottom;
        }
        pCode = outCode(px, py, clip);
    }
}

void drawLine(Screen& screen, Point p, Point q, std::int16_t colour, CallSite site) {
    screen.graphicsCursor = q;
    requireGraphicsMode(screen, site);
    const std::uint8_t index = colourOrForeground(screen, colour);
    chargeLinePixels(screen, drawClippedLine(screen, p, q, index, site));
}

void drawLine(Screen& screen, RealPoint p, RealPoint q, std::int16_t colour, CallSite site) {
    const Point from = pixelPoint(p, site);
    drawLine(screen, from, pixelPoint(q, site), colour, site);
}

void drawBox(Screen& screen, Point p, Point q, std::int16_t colour, CallSite site) {
    screen.graphicsCursor = q;
    requireGraphicsMode(screen, site);
    const std::uint8_t index = colourOrForeground(screen, colour);
    // The edge along q's row first, then p's row, q's column and p's column.
    const LineEnds edges[] = {{{p.x, q.y}, q}, {p, {q.x, p.y}}, {{q.x, p.y}, q}, {p, {p.x, q.y}}};
    std::int32_t pixels = 0;
    for (const LineEnds& edge : edges)
        pixels += drawClippedLine(screen, edge.p, edge.q, index, site);
    chargeLinePixels(screen, pixels);
}

}  // namespace crescent
