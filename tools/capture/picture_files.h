// A checkpoint's picture, written two ways: the raw screen and an indexed PNG.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/platform.h"

namespace crescent::capture {

// The 64000 pixel indices row by row, then 256 palette entries as red, green, blue (0..63).
inline constexpr std::size_t rawPictureSize = platform::pixelCount + 3 * 256;

std::vector<std::uint8_t> rawPicture(const platform::PixelBytes& pixels,
                                     const platform::PaletteColours& palette);

void writeRawPicture(const std::filesystem::path& path, const platform::PixelBytes& pixels,
                     const platform::PaletteColours& palette);

// An 8-bit indexed PNG of the pixels, the palette widened to 8 bits as the display shows it.
void writePngPicture(const std::filesystem::path& path, const platform::PixelBytes& pixels,
                     const platform::PaletteColours& palette);

}  // namespace crescent::capture
