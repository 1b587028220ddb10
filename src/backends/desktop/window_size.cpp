#include "backends/desktop/window_size.h"

#include <algorithm>

namespace crescent::desktop {

namespace {

constexpr WindowSize preferred{960, 720};
constexpr WindowSize smallest{320, 240};

}  // namespace

WindowSize startingWindowSize(int width, int height) {
    if (width >= preferred.width && height >= preferred.height) return preferred;
    // In steps of 4 x 3, so that the window is exactly 4:3 and the picture fills it.
    const int steps = std::max(smallest.width / 4, std::min(width / 4, height / 3));
    return {steps * 4, steps * 3};
}

}  // namespace crescent::desktop
