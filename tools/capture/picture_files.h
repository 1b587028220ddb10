// A checkpoint's picture, written two ways: the raw screen and an indexed PNG; and any
// picture of 8-bit colours as a PNG.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "capture/output_file.h"
#include "platform/platform.h"

namespace crescent::capture {

// The 64000 pixel indices row by row, then 256 palette entries as red, green, blue (0..63).
inline constexpr std::size_t rawPictureSize = platform::pixelCount + 3 * 256;

std::vector<std::uint8_t> rawPicture(const platform::PixelBytes& pixels,
                                     const platform::PaletteColours& palette);

void writeRawPicture(const OutputName& name, const platform::PixelBytes& pixels,
                     const platform::PaletteColours& palette);

struct RawPicture {
    platform::PixelBytes pixels{};
    platform::PaletteColours palette{};
};

// Reads what writeRawPicture wrote; throws CaptureError naming the file when it cannot be read
// or is not such a picture (another size, a palette component above 63).
RawPicture readRawPicture(const std::filesystem::path& path);

// An 8-bit indexed PNG of the pixels, the palette widened to 8 bits as the display shows it.
void writePngPicture(const OutputName& name, const platform::PixelBytes& pixels,
                     const platform::PaletteColours& palette);

// A `width` by `height` PNG of `rgb`: red, green and blue bytes, row by row (width x height x
// 3 of them).
void writePngPicture(const OutputName& name, int width, int height,
                     std::span<const std::uint8_t> rgb);

// The same with an alpha byte after each pixel's blue (width x height x 4 bytes).
void writeRgbaPngPicture(const OutputName& name, int width, int height,
                         std::span<const std::uint8_t> rgba);

}  // namespace crescent::capture
