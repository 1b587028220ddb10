/*
 * Converts a screen to and from its raw form, the pixel bytes followed by three bytes per palette
 * entry. Writing builds the whole file in memory first; reading accepts only that exact size and
 * palette components up to 63.
 */
#include "capture/picture_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "capture/capture_error.h"
#include "capture/output_file.h"

namespace crescent::capture {

using platform::PaletteColours;
using platform::PixelBytes;

std::vector<std::uint8_t> rawPicture(const PixelBytes& pixels, const PaletteColours& palette) {
    std::vector<std::uint8_t> bytes(pixels.begin(), pixels.end());
    bytes.reserve(rawPictureSize);
    // Components go out unwidened, since readRawPicture refuses any above 63.
    for (const platform::Rgb6& entry : palette) {
        bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
    }
    return bytes;
}

void writeRawPicture(const OutputName& name, const PixelBytes& pixels,
                     const PaletteColours& palette) {
    writeWholeFile(name, rawPicture(pixels, palette));
}

RawPicture readRawPicture(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // One byte more than a picture, so that a longer file shows: it yields 64,769 bytes where a
    // proper one stops at 64,768.
    std::vector<char> bytes(rawPictureSize + 1);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file of the right size ends before the buffer is full, which sets the fail bit along with
    // end of file; only failure without end of file, as when opening failed, is an error here.
    if (file.bad() || (!file.eof() && !file)) {
        throw CaptureError("cannot read '" + path.string() + "': " + std::strerror(errno));
    }
    if (static_cast<std::size_t>(file.gcount()) != rawPictureSize) {
        throw CaptureError("'" + path.string() + "' is not a raw picture of " +
                           std::to_string(rawPictureSize) + " bytes");
    }
    RawPicture picture;
    std::memcpy(picture.pixels.data(), bytes.data(), picture.pixels.size());
    const char* entry = bytes.data() + picture.pixels.size();
    for (platform::Rgb6& colour : picture.palette) {
        colour = {static_cast<std::uint8_t>(entry[0]), static_cast<std::uint8_t>(entry[1]),
                  static_cast<std::uint8_t>(entry[2])};
        if (colour.red > 63 || colour.green > 63 || colour.blue > 63) {
            throw CaptureError("'" + path.string() + "' has a palette component above 63");
        }
        entry += 3;
    }
    return picture;
}

}  // namespace crescent::capture
