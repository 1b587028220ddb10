// Circle outlines, drawn as ellipses whose height follows the screen's 4:3 proportions.
#pragma once

#include <cstdint>

#include "failure/call_site.h"
#include "screen/screen.h"

namespace crescent {

// The vertical counterpart of a horizontal offset v >= 0: 213/256 of it (4/3 x 200/320 to the
// nearest 1/256), rounded half up.
constexpr std::int32_t scaledOffset(std::int32_t v) {
    return (213 * v + 128) >> 8;
}

// The outline of the circle of `radius` (rounded ties to even) about `centre`, in `colour`
// (-1: the foreground colour). The graphics cursor moves to the centre. "Illegal function
// call" in text mode, for a colour below -1 or a radius with a minus sign (-0 included);
// "Overflow" for a rounded radius above 32767.
void drawCircle(Screen& screen, Point centre, float radius, std::int16_t colour,
                CallSite site = CallSite::here());
void drawCircle(Screen& screen, RealPoint centre, float radius, std::int16_t colour,
                CallSite site = CallSite::here());

}  // namespace crescent
