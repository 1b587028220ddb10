/*
 * Cuts the crescent out of two raw frames and redraws it as an RGBA bitmap or an SVG. cutOutMoon
 * finds the shape in one picture and takes the colours from the other at the same positions,
 * giving a MoonCutout that both renderers read. These centre its box on the same square of side()
 * units, so bitmap and SVG share their proportions. Pixels outside the crescent stay empty
 * throughout: alpha 0 in the bitmap, no rectangle in the SVG.
 */
#include "icon/moon_icon.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/colour_widening.h"

namespace crescent::icon {

namespace {

constexpr int unitsWide = 5;
constexpr int unitsHigh = 6;

}  // namespace

// The added 6 makes the division round up: a box of 10 by 10 pixels measures 50 by 60 units, and
// (60 x 8 + 6) / 7 gives 69.
int MoonCutout::side() const {
    // The moon fills seven eighths of the square, as an icon's drawing leaves a margin.
    return (std::max(columns * unitsWide, rows * unitsHigh) * 8 + 6) / 7;
}

MoonCutout cutOutMoon(const platform::PixelBytes& moon, const platform::PixelBytes& sky,
                      const platform::PaletteColours& skyPalette) {
    // The bounds start inverted, so the first crescent pixel sets all four, and `right` stays -1
    // only when none is found.
    int left = platform::screenWidth, right = -1, top = platform::screenHeight, bottom = -1;
    for (int y = 0; y < platform::screenHeight; ++y) {
        for (int x = 0; x < platform::screenWidth; ++x) {
            if (moon[static_cast<std::size_t>(y * platform::screenWidth + x)] != crescentColour) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) throw std::invalid_argument("the moon picture holds no crescent");
    MoonCutout cutout{left, top, right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const auto at = static_cast<std::size_t>(y * platform::screenWidth + x);
            // An empty element still takes its place in the list, because at() finds a pixel by
            // row * columns + column.
            if (moon[at] != crescentColour) {
                cutout.pixels.emplace_back();
                continue;
            }
            const platform::Rgb6 colour = skyPalette[sky[at]];
            cutout.pixels.push_back(Rgb8{platform::widenComponent(colour.red),
                                         platform::widenComponent(colour.green),
                                         platform::widenComponent(colour.blue)});
        }
    }
    return cutout;
}

std::vector<std::uint8_t> moonIcon(const MoonCutout& moon, int size) {
    const int side = moon.side();
    // Where the box starts in the square, in units: centred.
    const int offsetX = (side - moon.columns * unitsWide) / 2;
    const int offsetY = (side - moon.rows * unitsHigh) / 2;
    std::vector<std::uint8_t> icon;
    icon.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    // Icon pixel i's centre lies (2i + 1) x side / (2 size) units from the square's edge.
    const auto screenPixel = [&](int i, int offset, int unit) {
        const std::int64_t doubled =
            std::int64_t{2 * i + 1} * side - std::int64_t{2} * size * offset;
        // Division truncates towards zero, so a centre just before the box would land on pixel 0
        // without the sign test. With side 69, offset 9, unit 5 and size 16, i = 1 gives 207 - 288
        // = -81 and so -1, while i = 2 gives 345 - 288 = 57, and 57 / 160 is column 0.
        return doubled < 0 ? -1 : static_cast<int>(doubled / (std::int64_t{2} * size * unit));
    };
    for (int j = 0; j < size; ++j) {
        const int row = screenPixel(j, offsetY, unitsHigh);
        for (int i = 0; i < size; ++i) {
            const int column = screenPixel(i, offsetX, unitsWide);
            const bool inside = row >= 0 && row < moon.rows && column >= 0 && column < moon.columns;
            const std::optional<Rgb8> colour =
                inside ? moon.at(column, row) : std::optional<Rgb8>{};
            const Rgb8 rgb = colour.value_or(Rgb8{0, 0, 0});
            icon.insert(icon.end(),
                        {rgb[0], rgb[1], rgb[2], static_cast<std::uint8_t>(colour ? 255 : 0)});
        }
    }
    return icon;
}

std::string moonSvg(const MoonCutout& moon) {
    const int side = moon.side();
    const int offsetX = (side - moon.columns * unitsWide) / 2;
    const int offsetY = (side - moon.rows * unitsHigh) / 2;
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
        std::to_string(side) + " " + std::to_string(side) +
        "\" width=\"256\" height=\"256\" shape-rendering=\"crispEdges\">\n";
    char rect[128];
    for (int row = 0; row < moon.rows; ++row) {
        for (int column = 0; column < moon.columns;) {
            const std::optional<Rgb8>& colour = moon.at(column, row);
            // Two empty pixels compare equal, so a transparent run is passed over in one step too;
            // `end` starts beyond `column`, so the loop advances even for a run of one.
            int end = column + 1;
            while (end < moon.columns && moon.at(end, row) == colour) ++end;
            if (colour) {
                std::snprintf(rect, sizeof rect,
                              "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                              "fill=\"#%02x%02x%02x\"/>\n",
                              offsetX + column * unitsWide, offsetY + row * unitsHigh,
                              (end - column) * unitsWide, unitsHigh, (*colour)[0], (*colour)[1],
                              (*colour)[2]);
                svg += rect;
            }
            column = end;
        }
    }
    return svg + "</svg>\n";
}

}  // namespace crescent::icon
