// The PNG half of picture_files.h, through libpng; a capture built without its encoders
// (CRESCENT_CAPTURE_ENCODERS off) writes raw pictures only.
#include <png.h>

#include <array>
#include <string>

#include "capture/capture_error.h"
#include "capture/output_file.h"
#include "capture/picture_files.h"  // IWYU pragma: associated
#include "platform/colour_widening.h"

namespace crescent::capture {

using platform::PaletteColours;
using platform::PixelBytes;

namespace {

// libpng's simplified interface reports failures in the image instead of jumping out of C++
// frames.
void writePng(const OutputName& name, png_image& image, const void* buffer, int rowBytes,
              const void* colourMap) {
    image.version = PNG_IMAGE_VERSION;
    const int written =
        png_image_write_to_file(&image, name.written.c_str(), 0, buffer, rowBytes, colourMap);
    const std::string message = image.message;
    png_image_free(&image);
    if (written == 0) throw CaptureError("cannot write '" + name.shown.string() + "': " + message);
}

}  // namespace

void writePngPicture(const OutputName& name, const PixelBytes& pixels,
                     const PaletteColours& palette) {
    std::array<std::uint8_t, 3 * 256> colourMap{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colourMap[3 * i] = platform::widenComponent(palette[i].red);
        colourMap[3 * i + 1] = platform::widenComponent(palette[i].green);
        colourMap[3 * i + 2] = platform::widenComponent(palette[i].blue);
    }
    // A colour-mapped format with 256 entries is written as 8-bit indexed colour.
    png_image image{};
    image.width = platform::screenWidth;
    image.height = platform::screenHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    writePng(name, image, pixels.data(), platform::screenWidth, colourMap.data());
}

void writePngPicture(const OutputName& name, int width, int height,
                     std::span<const std::uint8_t> rgb) {
    png_image image{};
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    writePng(name, image, rgb.data(), 3 * width, nullptr);
}

void writeRgbaPngPicture(const OutputName& name, int width, int height,
                         std::span<const std::uint8_t> rgba) {
    png_image image{};
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    writePng(name, image, rgba.data(), 4 * width, nullptr);
}

}  // namespace crescent::capture
