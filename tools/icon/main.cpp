// crescent-icon: the program's icon drawn from the show's own night sky. Given the raw
// pictures of the moon and sky checkpoints that crescent-capture writes, it writes the moon
// alone as a SIZE x SIZE PNG with a transparent background, as a scalable SVG, or as the C++
// source of a table of its pixels, which the tree keeps for the window's icon
// (src/icon/show_moon.inc).
// Used by the build; not installed.
#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "capture/capture_error.h"
#include "capture/output_file.h"
#include "capture/picture_files.h"
#include "icon/moon_icon.h"
#include "icon/moon_table.h"

namespace {

constexpr int largestSize = 1024;

}  // namespace

int main(int argc, char** argv) {
    const std::string_view usage = "usage: crescent-icon MOON.raw SKY.raw SIZE|svg|table OUT\n";
    if (argc != 5) {
        std::cerr << usage;
        return 2;
    }
    const std::string_view sizeText = argv[3];
    int size = 0;
    const bool text = sizeText == "svg" || sizeText == "table";
    if (!text) {
        const auto [end, error] =
            std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
        if (error != std::errc{} || end != sizeText.data() + sizeText.size() || size < 1 ||
            size > largestSize) {
            std::cerr << "crescent-icon: " << sizeText << ": SIZE must be 1 to " << largestSize
                      << ", svg or table\n"
                      << usage;
            return 2;
        }
    }
    try {
        const auto moon = crescent::capture::readRawPicture(argv[1]);
        const auto sky = crescent::capture::readRawPicture(argv[2]);
        const crescent::icon::MoonCutout cutout =
            crescent::icon::cutOutMoon(moon.pixels, sky.pixels, sky.palette);
        const std::filesystem::path out(argv[4]);
        if (text) {
            crescent::capture::OutputFile file(out);
            file.write(sizeText == "svg" ? crescent::icon::moonSvg(cutout)
                                         : crescent::icon::moonTableSource(cutout));
            file.close();
        } else {
            crescent::capture::writeRgbaPngPicture(out, size, size,
                                                   crescent::icon::moonIcon(cutout, size));
        }
    } catch (const std::exception& failure) {
        std::cerr << "crescent-icon: " << failure.what() << '\n';
        return 1;
    }
    return 0;
}
