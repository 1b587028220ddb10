// The icon's cut-out and area filter, on pictures whose icons follow from geometry alone: the
// square of 96 x 80 picture pixels at (182, 30), each 5 units wide and 6 high, shown as
// 480 x 480 units and averaged over each icon pixel's share of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "icon/moon_icon.h"

namespace crescent::icon {
namespace {

using platform::PaletteColours;
using platform::PixelBytes;

struct Lit {
    int x = 0;
    int y = 0;
};

struct IconCase {
    const char* what;
    std::vector<Lit> lit;  // pixels in white (palette entry 1); all others black (entry 0)
    int size = 0;
    // Icon pixels checked, (column, row) -> level of each of red, green and blue.
    std::vector<std::pair<Lit, int>> expected;
};

PixelBytes pictureWith(const std::vector<Lit>& lit) {
    PixelBytes pixels{};
    for (const Lit& p : lit) pixels[static_cast<std::size_t>(p.y * 320 + p.x)] = 1;
    return pixels;
}

std::vector<Lit> leftHalfOfTheSquare() {
    std::vector<Lit> lit;
    for (int y = iconTop; y < iconTop + iconRows; ++y) {
        for (int x = iconLeft; x < iconLeft + iconColumns / 2; ++x) lit.push_back({x, y});
    }
    return lit;
}

const std::vector<IconCase> iconCases{
    {"a black square stays black", {}, 16, {{{0, 0}, 0}, {{15, 15}, 0}, {{8, 7}, 0}}},
    {"pixels just outside the square are not in it",
     {{181, 50}, {278, 50}, {230, 29}, {230, 110}},
     4,
     {{{0, 0}, 0}, {{0, 2}, 0}, {{3, 2}, 0}, {{1, 0}, 0}, {{1, 3}, 0}}},
    {"one icon pixel per picture column: the corner pixel fills the first five units of six",
     {{182, 30}},
     96,
     {{{0, 0}, 255}, {{0, 1}, 51}, {{1, 0}, 0}, {{0, 2}, 0}}},
    {"the left half at two pixels", leftHalfOfTheSquare(), 2, {{{0, 0}, 255}, {{1, 1}, 0}}},
    {"the left half at three pixels: the middle column is half white, rounded up",
     leftHalfOfTheSquare(),
     3,
     {{{0, 1}, 255}, {{1, 1}, 128}, {{2, 1}, 0}}},
    {"the left half at the largest size",
     leftHalfOfTheSquare(),
     256,
     {{{127, 0}, 255}, {{128, 255}, 0}}},
};

TEST(MoonIcon, AveragesTheSquaresColoursOverEachIconPixel) {
    PaletteColours palette{};
    palette[1] = {63, 63, 63};
    for (const IconCase& test : iconCases) {
        SCOPED_TRACE(test.what);
        const std::vector<std::uint8_t> icon = moonIcon(pictureWith(test.lit), palette, test.size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(test.size * test.size * 3));
        for (const auto& [at, level] : test.expected) {
            const std::size_t first = static_cast<std::size_t>((at.y * test.size + at.x) * 3);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                EXPECT_EQ(icon[first + channel], level) << "at (" << at.x << ", " << at.y << ")";
            }
        }
    }
}

TEST(MoonIcon, WidensEachComponentAsTheDisplayShowsIt) {
    PixelBytes pixels{};
    pixels.fill(7);
    PaletteColours palette{};
    palette[7] = {63, 0, 32};
    // 32 of 63 is (32 x 255 + 31) / 63 = 130 of 255.
    for (const int size : {1, 22, 256}) {
        const std::vector<std::uint8_t> icon = moonIcon(pixels, palette, size);
        for (std::size_t i = 0; i < icon.size(); i += 3) {
            ASSERT_EQ(icon[i], 255);
            ASSERT_EQ(icon[i + 1], 0);
            ASSERT_EQ(icon[i + 2], 130);
        }
    }
}

}  // namespace
}  // namespace crescent::icon
