/*
 * Checks the conversion of real coordinates to 16-bit pixel coordinates, and the services that set
 * and read one pixel. The fixture puts its screen in graphics mode, and one test switches it back
 * to text to see each service fail. Setting a pixel moves the graphics cursor even when the point
 * is off the screen; reading one leaves it alone.
 */
#include "screen/pixels.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "drawing_canvas.h"
#include "expect_failure.h"
#include "test_screen.h"

namespace crescent {
namespace {

using testing::failureOf;
using testing::PixelSet;
using testing::screenShows;
using testing::TestScreen;

struct PixelsTest : ::testing::Test {
    PixelsTest() { screen.mode = ScreenMode::graphics; }
    TestScreen tm;
    // Refers into tm, so it must stay declared after it: members are initialised in the order of
    // declaration.
    Screen& screen = tm.screen;
};

// The rounded value wraps round at 16 bits: 40000 becomes 40000 - 65536 = -25536, and -32769
// becomes 32767.
TEST(PixelCoordinate, RoundsTiesToEvenAndKeepsTheLow16Bits) {
    const struct {
        float r;
        std::int16_t expected;
    } cases[] = {{159.5f, 160},      {158.5f, 158}, {199.7f, 200},     {-0.4f, 0},
                 {0.5f, 0},          {-2.5f, -2},   {32767.0f, 32767}, {32768.0f, -32768},
                 {40000.0f, -25536}, {65536.0f, 0}, {-32769.0f, 32767}};
    for (const auto& c : cases) EXPECT_EQ(pixelCoordinate(c.r), c.expected) << c.r;
}

TEST(PixelCoordinate, AValueBeyondThe32BitRangeOverflows) {
    for (float r : {3.0e9f, -3.0e9f}) {
        const auto failure = failureOf([&] { pixelCoordinate(r); });
        ASSERT_TRUE(failure) << r;
        EXPECT_EQ(failure->code, FailureCode::overflow) << r;
    }
}

TEST_F(PixelsTest, SetPixelWritesTheLow8BitsOfTheColour) {
    const struct {
        std::int16_t colour;
        std::uint8_t written;
    } cases[] = {{0, 0}, {34, 34}, {255, 255}, {256, 0}, {290, 34}, {-1, 255}, {-256, 0}};
    for (const auto& c : cases) {
        // None of the colours written is 1, so a written 0 stands out as well.
        testing::fillScreen(screen, 1);
        setPixel(screen, Point{10, 20}, c.colour);
        EXPECT_TRUE(screenShows(screen, PixelSet{{10, 20}}, c.written, 1)) << c.colour;
        EXPECT_EQ(screen.graphicsCursor, (Point{10, 20}));
    }
}

TEST_F(PixelsTest, SetPixelOffTheScreenWritesNothingButMovesTheCursor) {
    // An offset taken without a range check would land on a real pixel: (320, 0) gives 320, which
    // is (0, 1), and (-1, 5) gives 1599, which is (319, 4).
    for (Point p :
         {Point{320, 0}, Point{-1, 5}, Point{0, 200}, Point{0, -1}, Point{-32768, 32767}}) {
        setPixel(screen, p, 12);
        EXPECT_TRUE(screenShows(screen, {}, 12)) << testing::describe(p);
        EXPECT_EQ(screen.graphicsCursor, p);
    }
}

TEST_F(PixelsTest, SetPixelWithRealsConvertsThePointFirst) {
    setPixel(screen, RealPoint{159.5f, 10.5f}, 7);
    EXPECT_TRUE(screenShows(screen, PixelSet{{160, 10}}, 7));
    EXPECT_EQ(screen.graphicsCursor, (Point{160, 10}));
    // 199.7 rounds to 200, just below the last row, so only the cursor moves.
    setPixel(screen, RealPoint{0.4f, 199.7f}, 7);
    EXPECT_TRUE(screenShows(screen, PixelSet{{160, 10}}, 7));
    EXPECT_EQ(screen.graphicsCursor, (Point{0, 200}));
}

TEST_F(PixelsTest, PixelAtReadsInsideAndGivesMinusOneOutside) {
    screen.pixels[0] = 200;
    screen.pixels[199 * 320 + 319] = 63;
    // None of the points read below, so a read that moved the cursor would show.
    screen.graphicsCursor = Point{1, 2};
    const struct {
        Point p;
        std::int16_t expected;
    } cases[] = {{{0, 0}, 200}, {{319, 199}, 63}, {{5, 5}, 0},   {{320, 0}, -1},
                 {{-1, 5}, -1}, {{0, 200}, -1},   {{0, -1}, -1}, {{319, -32768}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(pixelAt(screen, c.p), c.expected) << testing::describe(c.p);
    EXPECT_EQ(screen.graphicsCursor, (Point{1, 2}));
}

TEST_F(PixelsTest, TextModeIsAnIllegalFunctionCall) {
    screen.mode = ScreenMode::text;
    const auto set = failureOf([&] { setPixel(screen, Point{3, 4}, 9); });
    const auto setReal = failureOf([&] { setPixel(screen, RealPoint{3, 4}, 9); });
    const auto read = failureOf([&] { pixelAt(screen, Point{3, 4}); });
    for (const auto& failure : {set, setReal, read}) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, FailureCode::illegalFunctionCall);
    }
    EXPECT_TRUE(screenShows(screen, {}, 9));
}

}  // namespace
}  // namespace crescent
