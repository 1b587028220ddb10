#include "capture/studio_colour.h"

#include <cmath>
#include <cstddef>

#include "platform/colour_widening.h"

namespace crescent::capture {

namespace {

// BT.601 luma weights of red and blue; green has the rest.
constexpr double redWeight = 0.299;
constexpr double blueWeight = 0.114;

std::uint8_t quantised(double value) {
    return static_cast<std::uint8_t>(std::lround(value));
}

}  // namespace

YCbCr studioYCbCr(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double luma = redWeight * r + (1 - redWeight - blueWeight) * g + blueWeight * b;
    // Studio range: luma spans 219 steps from 16, each colour difference 224 steps about 128.
    return {quantised(16 + 219 * luma), quantised(128 + 224 * (b - luma) / (2 * (1 - blueWeight))),
            quantised(128 + 224 * (r - luma) / (2 * (1 - redWeight)))};
}

std::array<YCbCr, 256> studioColours(const platform::PaletteColours& palette) {
    std::array<YCbCr, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const platform::Rgb6 entry = palette[i];
        colours[i] =
            studioYCbCr(platform::widenComponent(entry.red), platform::widenComponent(entry.green),
                        platform::widenComponent(entry.blue));
    }
    return colours;
}

}  // namespace crescent::capture
