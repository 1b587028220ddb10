// The one widening of a palette component from the display's 6 bits to the 8 bits of today's
// displays and image files, shared by every platform and tool that shows the picture, and the
// conversion of a whole frame through the palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace crescent::platform {

// Shows v (0..63) as the nearest of 0..255 on the same scale, so that 0 stays black, 63
// becomes full intensity and each of the 64 steps stays a distinct level: (v x 255 + 31) / 63.
constexpr std::uint8_t widenComponent(std::uint8_t v) {
    return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

namespace widening {
inline constexpr auto levels = [] {
    std::array<std::uint32_t, 64> widened{};
    for (std::uint8_t v = 0; v < 64; ++v) widened[v] = widenComponent(v);
    return widened;
}();
}  // namespace widening

// A palette entry as an opaque 32-bit ARGB pixel, through a table of the 64 widened levels.
constexpr std::uint32_t argbOf(const Rgb6& colour) {
    using widening::levels;
    return 0xFF000000u | levels[colour.red & 63] << 16 | levels[colour.green & 63] << 8 |
           levels[colour.blue & 63];
}

// The same pixel in the byte order of a canvas's image data (red, green, blue, alpha in
// memory), read as a little-endian 32-bit word.
constexpr std::uint32_t rgbaWordOf(const Rgb6& colour) {
    using widening::levels;
    return 0xFF000000u | levels[colour.blue & 63] << 16 | levels[colour.green & 63] << 8 |
           levels[colour.red & 63];
}

// The 256 palette entries as 32-bit pixels made by `colourOf`: built once per frame, then one
// load per pixel.
using ColourTable = std::array<std::uint32_t, 256>;

template <std::uint32_t (*colourOf)(const Rgb6&)>
inline ColourTable colourTableOf(const PaletteColours& palette) {
    ColourTable colours;
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = colourOf(palette[i]);
    return colours;
}

// Converts the 320 palette indices of picture row `y` into pixels of `colours` at `out`.
inline void convertRow(const PixelBytes& pixels, int y, const ColourTable& colours,
                       std::uint32_t* out) {
    const std::uint8_t* source = pixels.data() + y * screenWidth;
    // Eight pixels a step (the row's 320 divide evenly), their indices read before any store:
    // a byte source may alias the stores, which would force a reload after each.
    for (int x = 0; x < screenWidth; x += 8) {
        std::array<std::uint8_t, 8> index;
        std::memcpy(index.data(), source + x, index.size());
        for (std::size_t i = 0; i < index.size(); ++i) out[x + i] = colours[index[i]];
    }
}

// Converts picture rows `first` to `last` (inclusive) into 32-bit pixels made by `colourOf`,
// rows `pitch` bytes apart from `out`, which is where row `first` goes.
template <std::uint32_t (*colourOf)(const Rgb6&)>
inline void convertRows(const PixelBytes& pixels, const PaletteColours& palette, int first,
                        int last, void* out, std::ptrdiff_t pitch) {
    const ColourTable colours = colourTableOf<colourOf>(palette);
    auto* rowBytes = static_cast<std::uint8_t*>(out);
    for (int y = first; y <= last; ++y, rowBytes += pitch) {
        convertRow(pixels, y, colours, reinterpret_cast<std::uint32_t*>(rowBytes));
    }
}

// Converts the whole 64,000-pixel frame.
template <std::uint32_t (*colourOf)(const Rgb6&)>
inline void convertPixels(const PixelBytes& pixels, const PaletteColours& palette, void* out,
                          std::ptrdiff_t pitch) {
    convertRows<colourOf>(pixels, palette, 0, screenHeight - 1, out, pitch);
}

inline void convertToArgb(const PixelBytes& pixels, const PaletteColours& palette, void* out,
                          std::ptrdiff_t pitch) {
    convertPixels<argbOf>(pixels, palette, out, pitch);
}

}  // namespace crescent::platform
