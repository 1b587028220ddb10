/*
 * Checks which pixels lines and boxes set, where they leave the graphics cursor, and when they
 * fail. A fixture supplies a screen in graphics mode, and most tests walk a table: fill the screen
 * with one colour, draw, then compare the whole screen with an expected set of pixels. Short lines
 * list their pixels outright, while longer ones take them from ruledLine between the end points
 * that clipping should give. The cursor is expected at the second point as it was passed in, even
 * where that point is off the screen.
 */
#include "screen/line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "drawing_canvas.h"
#include "expect_failure.h"
#include "test_screen.h"

namespace crescent {
namespace {

using testing::failureOf;
using testing::PixelSet;
using testing::ruledLine;
using testing::screenShows;
using testing::TestScreen;

// Differs from the 0 that the screen is filled with, so a drawn pixel can be told from the
// background.
constexpr std::uint8_t ink = 12;

// Each test gets a new fixture and so its own screen. The member screen refers into tm, so tm must
// stay declared before it.
struct LineTest : ::testing::Test {
    LineTest() { screen.mode = ScreenMode::graphics; }
    TestScreen tm;
    Screen& screen = tm.screen;
};

// In the expected pixels a coordinate moves up to the next whole number once its fraction reaches
// a quarter. On the line from (0, 0) to (8, 3), column 3 lies at 1.125 and stays on row 1, while
// column 6 lies at 2.25 and goes to row 3. Swapping the end points must give the same pixels, and
// equal end points give one pixel.
TEST_F(LineTest, SmallLinesSetExactlyTheirQuarterOffsetPixels) {
    const struct {
        Point p, q;
        PixelSet expected;
    } cases[] = {
        {{0, 0}, {4, 1}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{4, 1}, {0, 0}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{0, 0}, {8, 3}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 3}}},
        {{0, 0}, {1, 4}, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {{0, 4}, {4, 0}, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        {{7, 9}, {7, 9}, {{7, 9}}},
        {{5, 3}, {2, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {{6, 8}, {6, 5}, {{6, 5}, {6, 6}, {6, 7}, {6, 8}}},
    };
    for (const auto& c : cases) {
        // Removes the previous row's line, because the comparison covers the whole screen.
        testing::fillScreen(screen, 0);
        drawLine(screen, c.p, c.q, ink);
        EXPECT_TRUE(screenShows(screen, c.expected, ink))
            << testing::describe(c.p) << "-" << testing::describe(c.q);
        // The cursor follows the order of the arguments, not the drawing: the line from (4, 1) to
        // (0, 0) sets the same pixels as its reverse but ends at (0, 0).
        EXPECT_EQ(screen.graphicsCursor, c.q);
    }
}

// Lines the clipper shortens are drawn as the line between the clipped end points, from the
// left one; what the unclipped line would have set on the screen does not matter.
TEST_F(LineTest, ClippedLinesAreDrawnBetweenTheirMovedEndPoints) {
    // The rows give the moved end points by hand. From (-10, -10) to (400, 300) the line crosses
    // row 0 at -10 + 10 x 410 / 310, about 3.2, and row 199 at about 266.4, hence (3, 0) and (266,
    // 199).
    const struct {
        Point p, q, drawnFrom, drawnTo;
    } cases[] = {
        {{10, 150}, {20, 200}, {10, 150}, {20, 199}},
        {{-10, -10}, {400, 300}, {3, 0}, {266, 199}},
        {{100, 10}, {30, 200}, {30, 199}, {100, 10}},
        {{260, 0}, {260, 200}, {260, 0}, {260, 199}},
        {{-5, 100}, {330, 100}, {0, 100}, {319, 100}},
        {{-5000, 100}, {5000, 100}, {0, 100}, {319, 100}},
        // Once clipped on the bottom edge: 0 + round(160 x 1 / 190) = 1.
        {{160, 10}, {0, 200}, {160, 10}, {1, 199}},
        // Far off: onto the left edge at (0, -200), dividing 136063800 (28 bits) by 8400 (14
        // bits), then onto the top edge.
        {{-8100, -8299}, {300, 100}, {200, 0}, {300, 100}},
    };
    for (const auto& c : cases) {
        testing::fillScreen(screen, 0);
        drawLine(screen, c.p, c.q, ink);
        EXPECT_TRUE(screenShows(screen, ruledLine(c.drawnFrom, c.drawnTo), ink))
            << testing::describe(c.p) << "-" << testing::describe(c.q);
        // Clipping moves only the points used for drawing; the cursor keeps the requested end
        // point, such as (400, 300).
        EXPECT_EQ(screen.graphicsCursor, c.q);
        // Asks the clipper directly as well, so that a wrong end point shows up apart from wrong
        // pixels between correct ones.
        const auto ends = clipLine(c.p, c.q, screen.clipRect, CallSite::here());
        ASSERT_TRUE(ends);
        // Compared as sets, since the order in which the clipper returns the two points does not
        // matter here.
        EXPECT_EQ(PixelSet({ends->p, ends->q}), PixelSet({c.drawnFrom, c.drawnTo}));
    }
}

// Row 166 is 16 rows down. Clipped to (20, 199) the line is at 10 + 16 x 10 / 49, about 13.27,
// past the quarter and so in column 14. Unclipped it is at 10 + 16 x 10 / 50 = 13.2, in column 13.
TEST_F(LineTest, ClippingChangesWhichPixelsTheVisiblePartSets) {
    drawLine(screen, Point{10, 150}, Point{20, 200}, ink);
    EXPECT_EQ(testing::pixel(screen, 14, 166), ink);
    EXPECT_EQ(testing::pixel(screen, 13, 166), 0);
    // The same line without clipping sets (13, 166).
    EXPECT_TRUE(ruledLine({10, 150}, {20, 200}).count({13, 166}));
}

// Most rows have both ends beyond the same edge. The line from (-20, 10) to (10, -20) does not:
// one end is left of the screen and the other above it, and it passes outside the corner, reaching
// column 0 at row -10. The last row shows that extreme coordinates do not fail when both ends lie
// above the screen.
TEST_F(LineTest, LinesWhollyBeyondAnEdgeDrawNothingAndStillMoveTheCursor) {
    const struct {
        Point p, q;
    } cases[] = {{{0, -5}, {319, -1}},     {{-1, 0}, {-1, 199}},   {{320, 5}, {400, 300}},
                 {{0, 200}, {319, 32767}}, {{-20, 10}, {10, -20}}, {{-32768, -32768}, {32767, -1}}};
    // The screen is not refilled between rows, as none of them may set a pixel.
    for (const auto& c : cases) {
        drawLine(screen, c.p, c.q, ink);
        EXPECT_TRUE(screenShows(screen, {}, ink))
            << testing::describe(c.p) << "-" << testing::describe(c.q);
        EXPECT_EQ(screen.graphicsCursor, c.q);
    }
}

// All four coordinates are halves, and each goes to the even neighbour: 159.5 to 160, 10.5 to 10,
// 0.5 to 0 and 199.5 to 200.
TEST_F(LineTest, RealEndPointsAreConvertedBeforeClipping) {
    drawLine(screen, RealPoint{159.5f, 10.5f}, RealPoint{0.5f, 199.5f}, ink);
    // Row 200 is just below the screen, so the converted line still needs clipping.
    EXPECT_EQ(screen.graphicsCursor, (Point{0, 200}));
    // A copy is needed because the same screen is cleared and drawn on again for the comparison.
    const platform::PixelBytes fromReals = screen.pixels;
    testing::fillScreen(screen, 0);
    drawLine(screen, Point{160, 10}, Point{0, 200}, ink);
    EXPECT_EQ(screen.pixels, fromReals);
}

// 290 is 256 + 34 and draws 34, 256 draws 0, and -2 draws 254. Only -1 is special: it draws the
// foreground 9, while 255, which has the same low 8 bits, draws 255.
TEST_F(LineTest, TheColourKeepsItsLow8BitsAndMinusOneIsTheForeground) {
    screen.foreground = 9;
    const struct {
        std::int16_t colour;
        std::uint8_t drawn;
    } cases[] = {{290, 34}, {256, 0}, {255, 255}, {-1, 9}, {-2, 254}};
    for (const auto& c : cases) {
        // The background is 1 here because one row draws in colour 0, which would not show on a
        // screen filled with 0.
        testing::fillScreen(screen, 1);
        drawLine(screen, Point{160, 50}, Point{200, 150}, c.colour);
        EXPECT_TRUE(screenShows(screen, ruledLine({160, 50}, {200, 150}), c.drawn, 1)) << c.colour;
    }
}

// An edge that is off the screen vanishes, and the others are cut only where they leave it; the
// box is not closed along the border. The corners may come in any order, and a box without width
// or height shrinks to a line or a single pixel.
TEST_F(LineTest, BoxesDrawTheirFourEdgesEachClippedByItself) {
    const struct {
        Point p, q;
        std::vector<std::pair<Point, Point>> edges;
    } cases[] = {
        // The bottom edge lies on row 200, below the screen.
        {{60, 0}, {260, 200}, {{{60, 0}, {260, 0}}, {{60, 0}, {60, 199}}, {{260, 0}, {260, 199}}}},
        // The wipe's last square: only its left edge, column 0, is on the screen.
        {{0, -60}, {320, 260}, {{{0, 0}, {0, 199}}}},
        {{5, 7}, {2, 3}, {{{2, 3}, {5, 3}}, {{2, 7}, {5, 7}}, {{2, 3}, {2, 7}}, {{5, 3}, {5, 7}}}},
        {{9, 9}, {9, 9}, {{{9, 9}, {9, 9}}}},
        {{100, 50}, {100, 60}, {{{100, 50}, {100, 60}}}},
    };
    for (const auto& c : cases) {
        testing::fillScreen(screen, 0);
        drawBox(screen, c.p, c.q, ink);
        PixelSet expected;
        // Merging sets counts the corners that two edges share once.
        for (const auto& [a, b] : c.edges) expected.merge(ruledLine(a, b));
        EXPECT_TRUE(screenShows(screen, expected, ink))
            << testing::describe(c.p) << "-" << testing::describe(c.q);
        EXPECT_EQ(screen.graphicsCursor, c.q);
    }
}

// Draws the outlines of growing squares around (160, 100). A pixel is covered by the square whose
// i is the larger of its column's distance from 160 and its row's distance from 100, at most 160
// on this screen. The corner (0, 0) is therefore reached only by the last square.
TEST_F(LineTest, TheWipeEndsWithTheWholeScreenBlack) {
    testing::fillScreen(screen, 200);
    for (int i = 0; i <= 160; ++i) {
        // The casts are needed because braces do not allow an int to be narrowed to 16 bits
        // implicitly.
        drawBox(screen, Point{std::int16_t(160 - i), std::int16_t(100 - i)},
                Point{std::int16_t(i + 160), std::int16_t(i + 100)}, 0);
    }
    // The side edges cover columns 0..319, the top and bottom edges rows 0..199.
    EXPECT_TRUE(screenShows(screen, {}, 200, 0));
    // The last square's second corner, 160 + 160 and 160 + 100, lies off the screen and is still
    // where the cursor ends.
    EXPECT_EQ(screen.graphicsCursor, (Point{320, 260}));
}

// The rows approach from different sides. The third starts 20000 columns beyond the right edge,
// 20319 - 319, mirroring the second, and the last swaps the axes so that the top edge causes the
// overflow.
TEST_F(LineTest, AClippingQuotientBeyond15BitsOverflowsAndDrawsNothing) {
    // The first line's first move divides 521568000 (29 bits) by 16300 (14 bits): a dividend
    // 15 bits longer than its divisor is refused, though this quotient, 31998, would fit. The
    // others divide twice a remainder of 29999 times 20000 by 30000, and 39998 needs 16 bits.
    const struct {
        Point p, q;
    } cases[] = {{{-16000, -16199}, {300, 100}},
                 {{-20000, -20000}, {10000, 9999}},
                 {{20319, 20199}, {-9681, -9800}},
                 {{-20000, 100}, {10000, 30099}},
                 {{100, -20000}, {30099, 10000}}};
    for (const auto& c : cases) {
        const auto failure = failureOf([&] { drawLine(screen, c.p, c.q, ink); });
        // Stops the test when no failure came back, since the next check reads the code from it.
        ASSERT_TRUE(failure) << testing::describe(c.p) << "-" << testing::describe(c.q);
        EXPECT_EQ(failure->code, FailureCode::overflow);
        // The failure must come before any pixel is set. With no refill, a stray pixel from one
        // row would also fail the later ones.
        EXPECT_TRUE(screenShows(screen, {}, ink));
    }
}

TEST_F(LineTest, TextModeIsAnIllegalFunctionCall) {
    // Undoes the graphics mode set by the fixture. The points below are all on the screen, so the
    // mode is the only reason to fail.
    screen.mode = ScreenMode::text;
    // Covers whole-number points, real points and boxes, as each call has to refuse text mode.
    const std::optional<RunFailure> failures[] = {
        failureOf([&] {
            drawLine(screen, Point{1, 1}, Point{9, 9}, ink);
        }),
        failureOf([&] {
            drawLine(screen, RealPoint{1, 1}, RealPoint{9, 9}, ink);
        }),
        failureOf([&] {
            drawBox(screen, Point{1, 1}, Point{9, 9}, ink);
        }),
    };
    for (const auto& failure : failures) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, FailureCode::illegalFunctionCall);
    }
    // Checked once after all three calls, which must leave the pixels untouched.
    EXPECT_TRUE(screenShows(screen, {}, ink));
}

}  // namespace
}  // namespace crescent
