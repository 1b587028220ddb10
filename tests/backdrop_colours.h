// The opening's gradient backdrop as a window shows it: the colours the tests look for on
// the screen to know the show is there.
#pragma once

#include "x_display.h"

namespace crescent::testing {

// A palette component of 0..63 as the display shows it, 0..255.
inline int widened(int intensity) {
    return (intensity * 255 + 31) / 63;
}

// The backdrop: row i in palette entry i, where entries 0..63 run from black to blue,
// 64..127 from blue to magenta and 128..191 from magenta to white; rows 192..199 are entry 0.
inline Colour backdropRow(int row) {
    if (row < 64) return {0, 0, widened(row)};
    if (row < 128) return {widened(row - 64), 0, 255};
    if (row < 192) return {255, widened(row - 128), 255};
    return {};
}

}  // namespace crescent::testing
