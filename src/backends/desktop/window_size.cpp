#include "backends/desktop/window_size.h"

#include <algorithm>

namespace crescent::desktop {

namespace {

constexpr WindowSize unit{320, 240};
constexpr int leastMultiple = 3;

}  // namespace

WindowSize startingWindowSize(const ScreenRoom& room) {
    const int multiple = std::max(leastMultiple, room.usableHeight * 2 / 3 / unit.height);
    const WindowSize preferred{multiple * unit.width, multiple * unit.height};
    const int width = room.usableWidth - room.frameWidth;
    const int height = room.usableHeight - room.frameHeight;
    if (width >= preferred.width && height >= preferred.height) return preferred;
    // In steps of 4 x 3, so that the window is exactly 4:3 and the picture fills it.
    const int steps = std::max(unit.width / 4, std::min(width / 4, height / 3));
    return {steps * 4, steps * 3};
}

}  // namespace crescent::desktop
