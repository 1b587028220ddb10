// One picture as the display shows it: the pixels and the palette they are seen through.
#pragma once

#include "platform/platform.h"

namespace crescent::capture {

struct Picture {
    platform::PixelBytes pixels{};
    // Black throughout while no graphics are shown, so the zero pixels show a black screen.
    platform::PaletteColours palette{};
    friend bool operator==(const Picture&, const Picture&) = default;
};

}  // namespace crescent::capture
