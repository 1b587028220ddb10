// The icon's cut-out, scaling and scalable form, on pictures whose icons follow from geometry
// alone: the crescent is the moon picture's pixels of the crescent's colour, coloured as the
// sky picture has them; a screen pixel is 5 units wide and 6 high, the icon a square an
// eighth larger than the crescent's box, and each icon pixel the screen pixel under its centre.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "icon/moon_icon.h"
#include "icon/moon_table.h"

namespace crescent::icon {
namespace {

using platform::PaletteColours;
using platform::PixelBytes;

struct Lit {
    int x = 0;
    int y = 0;
};

PixelBytes pictureWith(const std::vector<Lit>& lit, std::uint8_t colour) {
    PixelBytes pixels{};
    for (const Lit& p : lit) pixels[static_cast<std::size_t>(p.y * 320 + p.x)] = colour;
    return pixels;
}

// A sky whose palette entry i is (i, 63 - i, 32) and whose pixels at (x, y) are x % 64.
struct Sky {
    PixelBytes pixels{};
    PaletteColours palette{};
};

Sky gradedSky() {
    Sky sky;
    for (int i = 0; i < 64; ++i) {
        sky.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                    static_cast<std::uint8_t>(63 - i), 32};
    }
    for (int i = 0; i < 64000; ++i) {
        sky.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 320 % 64);
    }
    return sky;
}

// Colour 32 of 63 widens to 130, i to (i x 255 + 31) / 63.
Rgb8 skyColourAt(int x) {
    const int i = x % 64;
    return {static_cast<std::uint8_t>((i * 255 + 31) / 63),
            static_cast<std::uint8_t>(((63 - i) * 255 + 31) / 63), 130};
}

TEST(MoonIcon, TheCutoutIsTheCrescentsBoxInTheSkysColours) {
    const Sky sky = gradedSky();
    // Two crescent pixels at (100, 40) and (102, 41); a pixel of another colour beside them.
    PixelBytes moon = pictureWith({{100, 40}, {102, 41}}, crescentColour);
    moon[40 * 320 + 101] = 9;
    const MoonCutout cutout = cutOutMoon(moon, sky.pixels, sky.palette);
    EXPECT_EQ(cutout.left, 100);
    EXPECT_EQ(cutout.top, 40);
    EXPECT_EQ(cutout.columns, 3);
    EXPECT_EQ(cutout.rows, 2);
    ASSERT_EQ(cutout.pixels.size(), 6u);
    EXPECT_EQ(cutout.at(0, 0), skyColourAt(100));
    EXPECT_EQ(cutout.at(2, 1), skyColourAt(102));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 1}, {1, 1}}) {
        EXPECT_FALSE(cutout.at(x, y).has_value()) << x << "," << y;
    }
    // 3 x 5 = 15 units wide, 2 x 6 = 12 high: the square is 15 x 8 / 7, rounded up, 18.
    EXPECT_EQ(cutout.side(), 18);
    EXPECT_THROW(cutOutMoon(PixelBytes{}, sky.pixels, sky.palette), std::invalid_argument);
}

struct ScaledCase {
    const char* what;
    std::vector<Lit> crescent;
    int size;
    std::vector<std::string> expected;  // '#' opaque, '.' transparent, row by row
};

const std::vector<ScaledCase> scaledCases{
    // One pixel: 5 x 6 units in a square of 7, one unit of margin left and right, one below.
    {"one pixel, one icon pixel a unit",
     {{10, 10}},
     7,
     {".#####.", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."}},
    {"one pixel at one icon pixel", {{10, 10}}, 1, {"#"}},
    // Two pixels side by side, 10 x 6 units in a square of 12, with one unit of margin left
    // and right and three above and below; an icon pixel is 2 units, its centres at 1, 3, ...
    // 11 units, so the last column's centre falls in the margin.
    {"two pixels at two units an icon pixel",
     {{10, 10}, {11, 10}},
     6,
     {"......", "#####.", "#####.", "#####.", "......", "......"}},
};

TEST(MoonIcon, EachIconPixelTakesTheScreenPixelUnderItsCentreWhole) {
    const Sky sky = gradedSky();
    for (const ScaledCase& test : scaledCases) {
        SCOPED_TRACE(test.what);
        const MoonCutout cutout =
            cutOutMoon(pictureWith(test.crescent, crescentColour), sky.pixels, sky.palette);
        const std::vector<std::uint8_t> icon = moonIcon(cutout, test.size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(test.size * test.size * 4));
        std::vector<std::string> seen;
        for (int y = 0; y < test.size; ++y) {
            std::string row;
            for (int x = 0; x < test.size; ++x) {
                row +=
                    icon[static_cast<std::size_t>((y * test.size + x) * 4 + 3)] == 255 ? '#' : '.';
            }
            seen.push_back(row);
        }
        EXPECT_EQ(seen, test.expected);
    }
}

TEST(MoonIcon, AtEverySizeEachPixelIsOpaqueInAScreenPixelsColourOrTransparent) {
    const Sky sky = gradedSky();
    // A disc of radius 20 at (200, 80), minus another at (190, 75): a crescent.
    std::vector<Lit> crescent;
    for (int y = 50; y <= 110; ++y) {
        for (int x = 170; x <= 230; ++x) {
            const bool inA = (x - 200) * (x - 200) + (y - 80) * (y - 80) <= 400;
            const bool inB = (x - 190) * (x - 190) + (y - 75) * (y - 75) <= 400;
            if (inA && !inB) crescent.push_back({x, y});
        }
    }
    const MoonCutout cutout =
        cutOutMoon(pictureWith(crescent, crescentColour), sky.pixels, sky.palette);
    std::set<Rgb8> colours;
    for (const auto& colour : cutout.pixels) {
        if (colour) colours.insert(*colour);
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> icon = moonIcon(cutout, size);
        int opaque = 0;
        for (std::size_t i = 0; i < icon.size(); i += 4) {
            ASSERT_TRUE(icon[i + 3] == 0 || icon[i + 3] == 255) << "a blended edge";
            if (icon[i + 3] == 0) continue;
            ++opaque;
            ASSERT_EQ(colours.count({icon[i], icon[i + 1], icon[i + 2]}), 1u) << "a blended colour";
        }
        // The corners are the background's, and the crescent covers a fair share.
        for (const std::size_t corner :
             {std::size_t{0}, std::size_t(size - 1), std::size_t(size * (size - 1)),
              std::size_t(size * size - 1)}) {
            EXPECT_EQ(icon[corner * 4 + 3], 0);
        }
        EXPECT_GT(opaque, size * size / 10);
    }
}

TEST(MoonIcon, TheScalableIconIsOneRectanglePerRunOfAColour) {
    const Sky sky = gradedSky();
    // Row 40 has the sky's colours of columns 100 and 101, which differ: two runs. Row 41
    // has colour 5 twice: one run.
    PaletteColours palette = sky.palette;
    PixelBytes skyPixels = sky.pixels;
    skyPixels[41 * 320 + 100] = 5;
    skyPixels[41 * 320 + 101] = 5;
    const MoonCutout cutout =
        cutOutMoon(pictureWith({{100, 40}, {101, 40}, {100, 41}, {101, 41}}, crescentColour),
                   skyPixels, palette);
    // 10 x 12 units in a square of 14: two units of margin left and right, one above and below.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 14 14\" width=\"256\" "
        "height=\"256\" shape-rendering=\"crispEdges\">\n"
        "<rect x=\"2\" y=\"1\" width=\"5\" height=\"6\" fill=\"#926d82\"/>\n"
        "<rect x=\"7\" y=\"1\" width=\"5\" height=\"6\" fill=\"#966982\"/>\n"
        "<rect x=\"2\" y=\"7\" width=\"10\" height=\"6\" fill=\"#14eb82\"/>\n"
        "</svg>\n";
    EXPECT_EQ(moonSvg(cutout), expected);
}

TEST(MoonIcon, TheTablesSourceGivesTheCutoutBack) {
    const Sky sky = gradedSky();
    // Three crescent pixels in a box of 3 x 2 at (100, 40).
    const MoonCutout cutout = cutOutMoon(
        pictureWith({{100, 40}, {102, 40}, {101, 41}}, crescentColour), sky.pixels, sky.palette);
    const std::string source = moonTableSource(cutout);
    // The box as it is defined, and the entries as the compiler would read them.
    EXPECT_NE(source.find("constexpr int moonBox[] = {100, 40, 3, 2};"), std::string::npos)
        << source;
    std::vector<std::uint32_t> entries;
    const std::regex entry("0x([0-9a-f]{8}),");
    for (auto match = std::sregex_iterator(source.begin(), source.end(), entry);
         match != std::sregex_iterator(); ++match) {
        entries.push_back(static_cast<std::uint32_t>(std::stoul((*match)[1], nullptr, 16)));
    }
    ASSERT_EQ(entries.size(), 6u);
    // Outside the crescent 0; inside, opaque in the sky's colour.
    EXPECT_EQ(entries[1], 0u);
    const Rgb8 first = skyColourAt(100);
    EXPECT_EQ(entries[0], 0xff000000u | std::uint32_t{first[0]} << 16 |
                              std::uint32_t{first[1]} << 8 | first[2]);
    const MoonCutout back = moonFromTable({100, 40, 3, 2, entries});
    EXPECT_EQ(back.left, cutout.left);
    EXPECT_EQ(back.top, cutout.top);
    EXPECT_EQ(back.columns, cutout.columns);
    EXPECT_EQ(back.rows, cutout.rows);
    EXPECT_EQ(back.pixels, cutout.pixels);
}

}  // namespace
}  // namespace crescent::icon
