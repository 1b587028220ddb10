// How the desktop window shows the picture: 6-bit intensities widened to 8 bits, and the 4:3
// place and sharp scaling of the picture in windows of any size.
#include <gtest/gtest.h>

#include "platform/colour_widening.h"
#include "platform/desktop/picture_layout.h"

namespace crescent::desktop {
namespace {

using namespace platform;

TEST(ColourConversion, WidensSixBitIntensitiesEvenly) {
    // (v * 255 + 31) / 63: 0 and 63 are the ends, every step in between a distinct level.
    EXPECT_EQ(widenComponent(0), 0);
    EXPECT_EQ(widenComponent(1), 4);
    EXPECT_EQ(widenComponent(21), 85);
    EXPECT_EQ(widenComponent(32), 130);
    EXPECT_EQ(widenComponent(42), 170);
    EXPECT_EQ(widenComponent(62), 251);
    EXPECT_EQ(widenComponent(63), 255);
    for (std::uint8_t v = 1; v <= 63; ++v) EXPECT_GT(widenComponent(v), widenComponent(v - 1));
}

TEST(ColourConversion, PacksAnOpaquePixel) {
    EXPECT_EQ(argbOf({63, 0, 0}), 0xFFFF0000u);
    EXPECT_EQ(argbOf({0, 42, 21}), 0xFF00AA55u);
    EXPECT_EQ(argbOf({0, 0, 0}), 0xFF000000u);
}

struct LayoutCase {
    const char* name;
    int windowWidth;
    int windowHeight;
    PictureLayout layout;
};

// Reports name the case rather than dump its bytes.
void PrintTo(const LayoutCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesThePictureAt4To3) {
    const PictureLayout seen = pictureLayout(GetParam().windowWidth, GetParam().windowHeight);
    const PictureLayout& wanted = GetParam().layout;
    EXPECT_EQ(seen.x, wanted.x);
    EXPECT_EQ(seen.y, wanted.y);
    EXPECT_EQ(seen.width, wanted.width);
    EXPECT_EQ(seen.height, wanted.height);
    EXPECT_EQ(seen.scaledWidth, wanted.scaledWidth);
    EXPECT_EQ(seen.scaledHeight, wanted.scaledHeight);
}

INSTANTIATE_TEST_SUITE_P(Windows, Layout,
                         ::testing::Values(
                             // The window as it opens: 3 x 320 across, 3.6 x 200 down, no bars.
                             LayoutCase{"opening", 960, 720, {0, 0, 960, 720, 960, 800}},
                             // A wide screen: bars left and right.
                             LayoutCase{"fullHd", 1920, 1080, {240, 0, 1440, 1080, 1600, 1200}},
                             // A tall window: bars above and below.
                             LayoutCase{"square", 800, 800, {0, 100, 800, 600, 960, 600}},
                             LayoutCase{"small", 320, 240, {0, 0, 320, 240, 320, 400}},
                             LayoutCase{"tiny", 100, 100, {0, 12, 100, 75, 320, 200}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crescent::desktop
