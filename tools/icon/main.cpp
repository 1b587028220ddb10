// crescent-icon: the program's icon drawn from the show's own night sky. Given the raw picture
// of the sky checkpoint that crescent-capture writes, it writes the moon as a SIZE x SIZE PNG.
// Used by the build; not installed.
#include <charconv>
#include <iostream>
#include <string_view>

#include "capture/capture_error.h"
#include "capture/picture_files.h"
#include "icon/moon_icon.h"

namespace {

constexpr int largestSize = 1024;

}  // namespace

int main(int argc, char** argv) {
    const std::string_view usage = "usage: crescent-icon SKY.raw SIZE OUT.png\n";
    int size = 0;
    if (argc != 4) {
        std::cerr << usage;
        return 2;
    }
    const std::string_view sizeText = argv[2];
    const auto [end, error] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (error != std::errc{} || end != sizeText.data() + sizeText.size() || size < 1 ||
        size > largestSize) {
        std::cerr << "crescent-icon: " << sizeText << ": SIZE must be 1 to " << largestSize << '\n'
                  << usage;
        return 2;
    }
    try {
        const auto sky = crescent::capture::readRawPicture(argv[1]);
        const auto icon = crescent::icon::moonIcon(sky.pixels, sky.palette, size);
        crescent::capture::writePngPicture(std::filesystem::path(argv[3]), size, size, icon);
    } catch (const crescent::capture::CaptureError& failure) {
        std::cerr << "crescent-icon: " << failure.what() << '\n';
        return 1;
    }
    return 0;
}
