// Straight lines and rectangle outlines, clipped to the clip rectangle.
#pragma once

#include <cstdint>
#include <optional>

#include "failure/call_site.h"
#include "screen/screen.h"

namespace crescent {

// The end points of a line that clipping has accepted, both inside the clip rectangle.
struct LineEnds {
    Point p;
    Point q;
    friend bool operator==(const LineEnds&, const LineEnds&) = default;
};

// Cohen-Sutherland clipping in whole numbers: an end point beyond an edge moves onto it
// (edges tried left, right, above, below), each move rounded half away from zero and made from
// the point's rounded position. Empty when the line lies wholly beyond one edge. "Overflow"
// when a quotient of the clipping arithmetic would need more than 15 bits.
std::optional<LineEnds> clipLine(Point p, Point q, const ClipRect& clip, CallSite site);

// The line from `p` to `q`, clipped, in `colour` (-1: the foreground colour). The graphics
// cursor moves to `q` even when nothing of the line is visible.
void drawLine(Screen& screen, Point p, Point q, std::int16_t colour,
              CallSite site = CallSite::here());
void drawLine(Screen& screen, RealPoint p, RealPoint q, std::int16_t colour,
              CallSite site = CallSite::here());

// The outline of the rectangle with opposite corners `p` and `q`: four lines, each clipped by
// itself, drawn bottom, top, right, left. The graphics cursor moves to `q`.
void drawBox(Screen& screen, Point p, Point q, std::int16_t colour,
             CallSite site = CallSite::here());

}  // namespace crescent
