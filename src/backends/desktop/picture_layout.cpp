#include "backends/desktop/picture_layout.h"

#include <algorithm>

#include "platform/platform.h"

namespace crescent::desktop {

using platform::screenHeight;
using platform::screenWidth;

namespace {

// The least whole multiple of `size` that is at least `target`.
int wholeMultipleCovering(int size, int target) {
    return std::max(1, (target + size - 1) / size) * size;
}

}  // namespace

PictureLayout pictureLayout(int width, int height) {
    PictureLayout layout;
    // Wider than 4:3: bars left and right; narrower: bars above and below.
    if (width * 3 > height * 4) {
        layout.width = height * 4 / 3;
        layout.height = height;
        layout.x = (width - layout.width) / 2;
    } else {
        layout.width = width;
        layout.height = width * 3 / 4;
        layout.y = (height - layout.height) / 2;
    }
    layout.scaledWidth = wholeMultipleCovering(screenWidth, layout.width);
    layout.scaledHeight = wholeMultipleCovering(screenHeight, layout.height);
    return layout;
}

}  // namespace crescent::desktop
