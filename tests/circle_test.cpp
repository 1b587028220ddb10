/*
 * Draws circles with drawCircle on a test screen and compares the pixels set, the graphics cursor
 * and any failure with expected values. Most tests go through the fixture, which starts in
 * graphics mode; its helper blanks the screen, draws and collects the pixels in the ink colour.
 * Exact outlines and sizes are pinned first, and later tests use circles drawn at the middle as
 * the reference for clipping, rounding and colour.
 */
#include "screen/circle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "drawing_canvas.h"
#include "expect_failure.h"
#include "test_screen.h"

namespace crescent {
namespace {

using testing::Bounds;
using testing::boundsOf;
using testing::failureOf;
using testing::fromCanvas;
using testing::PixelSet;
using testing::pixelsOf;
using testing::screenShows;
using testing::TestScreen;

constexpr std::uint8_t ink = 12;
constexpr Point middle{160, 100};

struct CircleTest : ::testing::Test {
    CircleTest() { screen.mode = ScreenMode::graphics; }

    // The pixels the circle sets on an otherwise black screen.
    PixelSet drawn(Point centre, float radius) {
        testing::fillScreen(screen, 0);
        drawCircle(screen, centre, radius, ink);
        return pixelsOf(screen, ink);
    }

    TestScreen tm;
    // Binds to the member above, so the two must keep this order. GoogleTest builds a new fixture
    // for each test, so no pixels or cursor carry over.
    Screen& screen = tm.screen;
};

TEST(ScaledOffset, IsTheAspectFactorRoundedHalfUp) {
    const struct {
        int v, scaled;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {10, 8}, {40, 33}, {50, 42}, {32767, 27263}};
    for (const auto& c : cases) EXPECT_EQ(scaledOffset(c.v), c.scaled) << c.v;
}

TEST_F(CircleTest, SmallCirclesSetTheirExactOutlines) {
    const struct {
        float radius;
        Point topLeft;
        std::initializer_list<std::string_view> canvas;
    } cases[] = {
        {0, {160, 100}, {"#"}},
        {1, {159, 99}, {".#.", "#.#", ".#."}},
        {2, {158, 98}, {".###.", "#...#", "#...#", "#...#", ".###."}},
        {3, {157, 98}, {".#####.", "#.....#", "#.....#", "#.....#", ".#####."}},
    };
    for (const auto& c : cases) {
        testing::fillScreen(screen, 0);
        drawCircle(screen, middle, c.radius, ink);
        EXPECT_TRUE(screenShows(screen, fromCanvas(c.topLeft, c.canvas), ink)) << c.radius;
        EXPECT_EQ(screen.graphicsCursor, middle);
    }
}

TEST_F(CircleTest, LargerCirclesSetTheirCountedPixelsInTheirSpans) {
    const struct {
        float radius;
        std::size_t pixels;
        // Columns are 2r + 1 and rows 2 * scaledOffset(r) + 1: radius 40 gives 81 columns and,
        // with a scaled offset of 33, 67 rows.
        int columns, rows;
    } cases[] = {{10, 52, 21, 17}, {40, 212, 81, 67}, {50, 268, 101, 85}};
    for (const auto& c : cases) {
        const PixelSet set = drawn(middle, c.radius);
        EXPECT_EQ(set.size(), c.pixels) << c.radius;
        const Bounds b = boundsOf(set);
        EXPECT_EQ(b.right - b.left + 1, c.columns) << c.radius;
        EXPECT_EQ(b.bottom - b.top + 1, c.rows) << c.radius;
        // The outline is symmetric about the centre in both directions.
        EXPECT_EQ(b, (Bounds{160 - c.columns / 2, 100 - c.rows / 2, 160 + c.columns / 2,
                             100 + c.rows / 2}));
    }
}

TEST_F(CircleTest, TheMoonCircleLiesWhollyOnTheScreen) {
    // 230 ± 40 gives columns 190 to 270, and 70 ± 33 gives rows 37 to 103.
    EXPECT_EQ(boundsOf(drawn(Point{230, 70}, 40)), (Bounds{190, 37, 270, 103}));
}

TEST_F(CircleTest, APartlyVisibleCircleSetsOnlyItsPointsOnTheScreen) {
    // The same outline drawn where it is wholly visible, moved to (5, 195) and cut to the screen.
    PixelSet expected;
    for (const Point& p : drawn(middle, 30)) {
        // The move from (160, 100) to (5, 195) is -155 across and +95 down.
        const int x = p.x - 155;
        const int y = p.y + 95;
        if (testing::onScreen(x, y)) expected.insert(Point{std::int16_t(x), std::int16_t(y)});
    }
    testing::fillScreen(screen, 0);
    drawCircle(screen, Point{5, 195}, 30, ink);
    EXPECT_TRUE(screenShows(screen, expected, ink));
    EXPECT_FALSE(expected.empty());
    // A point at x = -1 that wrapped instead of being cut would show up in column 319, and one at
    // y = 200 in row 0.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(testing::pixel(screen, 319, i), 0) << "right edge";
    for (int i = 0; i < 320; ++i) EXPECT_EQ(testing::pixel(screen, i, 0), 0) << "top row";
}

TEST_F(CircleTest, ACircleWhollyOffTheScreenDrawsNothingAndMovesTheCursor) {
    // The last centre is the tight case: with radius 40 its rightmost point is at x = -1, one
    // pixel off the screen.
    for (Point centre : {Point{-500, -500}, Point{400, 100}, Point{160, 250}, Point{-41, 70}}) {
        EXPECT_TRUE(drawn(centre, 40).empty()) << testing::describe(centre);
        EXPECT_EQ(screen.graphicsCursor, centre);
    }
}

TEST_F(CircleTest, TheRadiusIsRoundedTiesToEven) {
    const struct {
        float radius, rounded;
    } cases[] = {{10.5f, 10}, {11.5f, 12}, {49.6f, 50}, {0.4f, 0}, {0.5f, 0}, {1.5f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(drawn(middle, c.radius), drawn(middle, c.rounded)) << c.radius;
}

TEST_F(CircleTest, ARealCentreIsConvertedToPixels) {
    const PixelSet fromPoint = drawn(Point{160, 100}, 20);
    // Without this the first circle would still be there, and the comparison would pass even if
    // the second call drew nothing.
    testing::fillScreen(screen, 0);
    drawCircle(screen, RealPoint{159.5f, 100.4f}, 20, ink);
    EXPECT_EQ(pixelsOf(screen, ink), fromPoint);
    EXPECT_EQ(screen.graphicsCursor, (Point{160, 100}));
}

TEST_F(CircleTest, TheColourKeepsItsLow8BitsAndMinusOneIsTheForeground) {
    screen.foreground = 9;
    const PixelSet outline = drawn(middle, 20);
    const struct {
        std::int16_t colour;
        std::uint8_t drawn;
    } cases[] = {{256, 0}, {300, 44}, {-1, 9}, {63, 63}};
    for (const auto& c : cases) {
        // The background is 1 because the case 256 draws in colour 0, which would not show on a
        // black screen.
        testing::fillScreen(screen, 1);
        drawCircle(screen, middle, 20, c.colour);
        EXPECT_TRUE(screenShows(screen, outline, c.drawn, 1)) << c.colour;
    }
}

TEST_F(CircleTest, RefusedCallsFailInOrderAndDrawNothing) {
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        ScreenMode mode;
        std::int16_t colour;
        float radius;
        FailureCode code;
    } cases[] = {
        {ScreenMode::text, 5, 10, FailureCode::illegalFunctionCall},
        {ScreenMode::text, -2, 1e10f, FailureCode::illegalFunctionCall},
        {ScreenMode::graphics, -2, 10, FailureCode::illegalFunctionCall},
        {ScreenMode::graphics, -32768, 1e10f, FailureCode::illegalFunctionCall},
        {ScreenMode::graphics, 5, -0.3f, FailureCode::illegalFunctionCall},
        {ScreenMode::graphics, 5, -0.0f, FailureCode::illegalFunctionCall},
        {ScreenMode::graphics, 5, -10, FailureCode::illegalFunctionCall},
        {ScreenMode::graphics, 5, -1e10f, FailureCode::illegalFunctionCall},
        {ScreenMode::graphics, 5, 32767.5f, FailureCode::overflow},
        {ScreenMode::graphics, 5, 40000, FailureCode::overflow},
        {ScreenMode::graphics, 5, 1e10f, FailureCode::overflow},
        {ScreenMode::graphics, 5, infinity, FailureCode::overflow},
    };
    for (const auto& c : cases) {
        screen.mode = c.mode;
        const auto failure = failureOf([&] {
            drawCircle(screen, Point{100, 90}, c.radius, c.colour);
        });
        // Stops the test here, since the next line reads through the result.
        ASSERT_TRUE(failure) << c.radius << " " << c.colour;
        EXPECT_EQ(failure->code, c.code) << c.radius << " " << c.colour;
        // The cursor has moved to the centre even though the call failed.
        EXPECT_EQ(screen.graphicsCursor, (Point{100, 90}));
        EXPECT_TRUE(screenShows(screen, {}, 0));
    }
}

TEST_F(CircleTest, TheLargestRadiusIsAccepted) {
    // Centred far above the screen, so that only the bottom of the outline crosses it.
    drawCircle(screen, Point{160, -27163}, 32767.4f, ink);
    const PixelSet set = pixelsOf(screen, ink);
    EXPECT_FALSE(set.empty());
    // The scaled offset of 32767 is 27263, and -27163 + 27263 = 100.
    EXPECT_EQ(boundsOf(set).bottom, 100);
}

}  // namespace
}  // namespace crescent
