#include "capture/picture_files.h"

#include <png.h>

#include <array>
#include <string>

#include "capture/capture_error.h"
#include "capture/output_file.h"
#include "platform/colour_widening.h"

namespace crescent::capture {

using platform::PaletteColours;
using platform::PixelBytes;

std::vector<std::uint8_t> rawPicture(const PixelBytes& pixels, const PaletteColours& palette) {
    std::vector<std::uint8_t> bytes(pixels.begin(), pixels.end());
    bytes.reserve(rawPictureSize);
    for (const platform::Rgb6& entry : palette) {
        bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
    }
    return bytes;
}

void writeRawPicture(const std::filesystem::path& path, const PixelBytes& pixels,
                     const PaletteColours& palette) {
    writeWholeFile(path, rawPicture(pixels, palette));
}

void writePngPicture(const std::filesystem::path& path, const PixelBytes& pixels,
                     const PaletteColours& palette) {
    std::array<std::uint8_t, 3 * 256> colourMap{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colourMap[3 * i] = platform::widenComponent(palette[i].red);
        colourMap[3 * i + 1] = platform::widenComponent(palette[i].green);
        colourMap[3 * i + 2] = platform::widenComponent(palette[i].blue);
    }
    // libpng's simplified interface reports failures in the image instead of jumping out of
    // C++ frames; a colour-mapped format with 256 entries is written as 8-bit indexed colour.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = platform::screenWidth;
    image.height = platform::screenHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    const int written = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(),
                                                platform::screenWidth, colourMap.data());
    const std::string message = image.message;
    png_image_free(&image);
    if (written == 0) throw CaptureError("cannot write '" + path.string() + "': " + message);
}

}  // namespace crescent::capture
