// The program's icon: the night sky's crescent moon alone, as the show draws it. Its pixels
// are those the moon checkpoint fills with the crescent's colour, in the colours the sky
// checkpoint gives them (pitted and smoothed); everything else is transparent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace crescent::icon {

// The colour index the moon checkpoint fills the bright crescent with.
inline constexpr std::uint8_t crescentColour = 63;

using Rgb8 = std::array<std::uint8_t, 3>;

// The crescent's bounding box on the screen and, for each pixel in it row by row, its colour
// as the display shows it, or nothing outside the crescent.
struct MoonCutout {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    std::vector<std::optional<Rgb8>> pixels;

    // A screen pixel is 5 units wide and 6 high; the icon is a square an eighth larger than
    // the box's larger side, with the box centred in it.
    int side() const;
    const std::optional<Rgb8>& at(int column, int row) const {
        return pixels[static_cast<std::size_t>(row * columns + column)];
    }
};

// Throws std::invalid_argument when the moon picture holds no crescent.
MoonCutout cutOutMoon(const platform::PixelBytes& moon, const platform::PixelBytes& sky,
                      const platform::PaletteColours& skyPalette);

// The icon at `size` by `size` pixels (1 to 1024): red, green, blue and alpha bytes, row by
// row. Each icon pixel takes the colour of the screen pixel under its centre, whole, so that
// the icon has the show's own hard pixel edges at every size, and is opaque or transparent.
std::vector<std::uint8_t> moonIcon(const MoonCutout& moon, int size);

// The same moon as a scalable SVG: one rectangle per run of equal colour in each row, on the
// square of side() units.
std::string moonSvg(const MoonCutout& moon);

}  // namespace crescent::icon
