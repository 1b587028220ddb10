#include "screen/fill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "drawing_canvas.h"
#include "expect_failure.h"
#include "screen/circle.h"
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

struct FillTest : ::testing::Test {
    FillTest() { screen.mode = ScreenMode::graphics; }

    void paintRect(int left, int top, int right, int bottom, std::uint8_t value) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) screen.row(y)[x] = value;
        }
    }

    // The pixels that differ between the screen and `before`.
    PixelSet changedSince(const platform::PixelBytes& before) const {
        PixelSet set;
        for (int i = 0; i < pixelCount; ++i) {
            if (screen.pixels[i] != before[i]) {
                set.insert(Point{std::int16_t(i % screenWidth), std::int16_t(i / screenWidth)});
            }
        }
        return set;
    }

    TestScreen tm;
    Screen& screen = tm.screen;
};

TEST_F(FillTest, AStartOnTheBorderOrOffTheScreenPaintsNothing) {
    drawCircle(screen, Point{100, 100}, 20, 7);
    const platform::PixelBytes before = screen.pixels;
    for (Point start :
         {Point{80, 100}, Point{-1, 100}, Point{320, 0}, Point{0, 200}, Point{5, -3}}) {
        fillRegion(screen, start, 7, 7);
        EXPECT_EQ(screen.pixels, before) << testing::describe(start);
        EXPECT_EQ(screen.graphicsCursor, start);
    }
}

TEST_F(FillTest, TheMoonDiscIsPaintedInsideItsOutlineOnly) {
    drawCircle(screen, Point{230, 70}, 40, 63);
    const PixelSet outline = pixelsOf(screen, 63);
    const platform::PixelBytes before = screen.pixels;
    fillRegion(screen, Point{230, 70}, 63, 63);
    EXPECT_EQ(changedSince(before).size(), 4067u);
    EXPECT_EQ(screen.graphicsCursor, (Point{230, 70}));
    // The disc is convex: in every row it reaches, the paint runs from the outline's leftmost
    // pixel to its rightmost one, and nowhere else.
    PixelSet disc;
    const Bounds box = boundsOf(outline);
    for (int y = box.top; y <= box.bottom; ++y) {
        int left = screenWidth, right = -1;
        for (const Point& p : outline) {
            if (p.y == y) left = std::min<int>(left, p.x), right = std::max<int>(right, p.x);
        }
        for (int x = left; x <= right; ++x) disc.insert(Point{std::int16_t(x), std::int16_t(y)});
    }
    EXPECT_EQ(disc.size(), outline.size() + 4067);
    EXPECT_TRUE(screenShows(screen, disc, 63));
}

TEST_F(FillTest, MinusOneIsTheForegroundForThePaintAndThePaintForTheBorder) {
    screen.foreground = 63;
    drawCircle(screen, Point{230, 70}, 40, 63);
    const platform::PixelBytes before = screen.pixels;
    fillRegion(screen, Point{230, 70}, -1, -1);
    EXPECT_EQ(changedSince(before).size(), 4067u);
    EXPECT_EQ(pixelsOf(screen, 63).size(), 212u + 4067u);
}

// The moon: three circles and three fills; `fill` stands for the fill under test.
struct Moon {
    std::size_t thirdFillPainted = 0;
    bool thirdStartWasDim = false;
};

Moon drawMoon(Screen& screen, const std::function<void(Point, std::int16_t)>& fill) {
    Moon moon;
    drawCircle(screen, Point{230, 70}, 40, 63);
    fill(Point{230, 70}, 63);
    drawCircle(screen, Point{210, 60}, 40, 9);
    fill(Point{210, 60}, 9);
    drawCircle(screen, Point{230, 70}, 40, 0);
    moon.thirdStartWasDim = screen.row(45)[175] == 9;
    const platform::PixelBytes before = screen.pixels;
    fill(Point{175, 45}, 0);
    for (int i = 0; i < pixelCount; ++i) moon.thirdFillPainted += screen.pixels[i] != before[i];
    return moon;
}

TEST_F(FillTest, TheMoonLeavesTheCrescentAndTheDimDisc) {
    const Moon moon = drawMoon(screen, [&](Point start, std::int16_t colour) {
        fillRegion(screen, start, colour, colour);
    });
    EXPECT_TRUE(moon.thirdStartWasDim);
    EXPECT_EQ(moon.thirdFillPainted, 1552u);
    const PixelSet crescent = pixelsOf(screen, 63);
    const PixelSet dim = pixelsOf(screen, 9);
    EXPECT_EQ(crescent.size(), 1427u);
    EXPECT_EQ(boundsOf(crescent), (Bounds{202, 39, 269, 102}));
    EXPECT_EQ(dim.size(), 2640u);
    EXPECT_EQ(boundsOf(dim), (Bounds{191, 38, 250, 93}));
    EXPECT_EQ(pixelsOf(screen, 0).size(), pixelCount - 1427u - 2640u);
}

TEST_F(FillTest, TheMoonsFillsNeverHaveMoreThanFourSpansWaiting) {
    TestScreen reference;
    reference.screen.mode = ScreenMode::graphics;
    drawMoon(reference.screen, [&](Point start, std::int16_t colour) {
        fillRegion(reference.screen, start, colour, colour);
    });
    drawMoon(screen, [&](Point start, std::int16_t colour) {
        SpanQueue queue(spanQueueCapacity, CallSite::here());
        fillWithQueue(screen, start, colour, colour, queue, CallSite::here());
        EXPECT_LE(queue.mostWaiting(), 4u) << testing::describe(start);
        EXPECT_GE(queue.mostWaiting(), 1u) << testing::describe(start);
    });
    EXPECT_EQ(screen.pixels, reference.screen.pixels);
}

TEST_F(FillTest, TheSecondMoonFillRepaintsTheFirstDiscInsideTheDimOutline) {
    drawCircle(screen, Point{230, 70}, 40, 63);
    fillRegion(screen, Point{230, 70}, 63, 63);
    const platform::PixelBytes afterFirst = screen.pixels;
    drawCircle(screen, Point{210, 60}, 40, 9);
    const PixelSet outline = pixelsOf(screen, 9);
    fillRegion(screen, Point{210, 60}, 9, 9);
    const Bounds box = boundsOf(outline);
    for (int y = 0; y < screenHeight; ++y) {
        int left = screenWidth, right = -1;
        for (const Point& p : outline) {
            if (p.y == y) left = std::min<int>(left, p.x), right = std::max<int>(right, p.x);
        }
        for (int x = 0; x < screenWidth; ++x) {
            const std::uint8_t want = x >= left && x <= right ? 9 : afterFirst[y * 320 + x];
            ASSERT_EQ(testing::pixel(screen, x, y), want) << x << ", " << y;
        }
    }
    EXPECT_EQ(box, (Bounds{170, 27, 250, 93}));
}

TEST_F(FillTest, ADiamondWhosePixelsTouchOnlyAtCornersHoldsTheFill) {
    PixelSet outline, inside;
    for (int dy = -20; dy <= 20; ++dy) {
        for (int dx = -20; dx <= 20; ++dx) {
            const Point p{std::int16_t(100 + dx), std::int16_t(100 + dy)};
            if (std::abs(dx) + std::abs(dy) == 20) outline.insert(p);
            if (std::abs(dx) + std::abs(dy) < 20) inside.insert(p);
        }
    }
    for (const Point& p : outline) screen.row(p.y)[p.x] = 5;
    fillRegion(screen, Point{100, 100}, 5, 5);
    inside.merge(outline);
    EXPECT_TRUE(screenShows(screen, inside, 5));
}

// Canvases filled with paint 5 and border 7: '#' a border pixel, 'S' the start, 'o' a black
// pixel the fill paints, '5' a pixel already in the paint colour, '-' a black pixel the fill
// must leave black. Everything off the canvas is black and stays black.
struct CanvasFill {
    const char* name;
    Point origin;
    std::initializer_list<std::string_view> canvas;
};

const CanvasFill canvasFills[] = {
    // Columns 300..319, the screen's right edge. A corridor one pixel wide runs up and another
    // down column 319, where each pixel's only fillable neighbour is above or below it; the
    // right leg is reached only through the top bar's overhang beyond the left leg.
    {"right edge",
     {300, 38},
     {
         "--------------------",  // row 38
         "------------------##",  //
         "------------------#o",  // row 40
         "------------------#o",  //
         "------------------#o",  //
         "###################o",  //
         "#ooooooooooooooooooo",  // row 44
         "#ooooooooooooooooooo",  //
         "#oooooo######ooooooo",  //
         "#oooooo#----#ooooooo",  //
         "#oooooo#----#ooooooo",  // row 48
         "#ooSooo#----#ooooooo",  //
         "#oooooo######ooooooo",  //
         "#######-----#ooooooo",  //
         "------------#ooooooo",  // row 52
         "------------#######o",  //
         "------------------#o",  //
         "------------------#o",  //
         "------------------##",  // row 56
         "--------------------",  //
     }},
    // A run found further along the row that already has the paint colour is painted but not
    // followed, so the black pixels below it stay black.
    {"run already painted",
     {100, 100},
     {
         "#########",  //
         "#SSSSSSS#",  //
         "#ooo#555#",  //
         "#ooo#---#",  //
         "#########",  //
     }},
    // A left part that already has the paint colour is not followed back toward the parent
    // row; it still goes on in the parent's direction with the run beside it.
    {"left part already painted",
     {100, 100},
     {
         "#########",  //
         "#---#SSS#",  //
         "#5555ooo#",  //
         "#ooooooo#",  //
         "#########",  //
     }},
    // A left part that changed carries the run beside it along, though the run already had
    // the paint colour.
    {"left part changed beside a run already painted",
     {100, 100},
     {
         "#########",  //
         "####SSSS#",  //
         "#ooo5555#",  //
         "#ooo#ooo#",  //
         "#########",  //
     }},
};

TEST_F(FillTest, CanvasesFillAsDrawn) {
    for (const CanvasFill& c : canvasFills) {
        testing::fillScreen(screen, 0);
        const PixelSet border = fromCanvas(c.origin, c.canvas, '#');
        for (const Point& p : border) screen.row(p.y)[p.x] = 7;
        PixelSet painted = fromCanvas(c.origin, c.canvas, 'o');
        for (const Point& p : fromCanvas(c.origin, c.canvas, '5')) {
            screen.row(p.y)[p.x] = 5;
            painted.insert(p);
        }
        const PixelSet start = fromCanvas(c.origin, c.canvas, 'S');
        painted.insert(start.begin(), start.end());
        fillRegion(screen, *start.begin(), 5, 7);
        for (const Point& p : border) {
            ASSERT_EQ(screen.row(p.y)[p.x], 7) << c.name;
            screen.row(p.y)[p.x] = 0;
        }
        EXPECT_TRUE(screenShows(screen, painted, 5)) << c.name;
    }
}

TEST_F(FillTest, WithAnotherBorderColourAreasAlreadyInThePaintColourStopTheFill) {
    paintRect(0, 90, 319, 110, 5);
    const platform::PixelBytes band = screen.pixels;
    fillRegion(screen, Point{160, 100}, 5, 7);
    EXPECT_EQ(screen.pixels, band);

    testing::fillScreen(screen, 0);
    screen.row(100)[160] = 5;
    fillRegion(screen, Point{160, 100}, 5, 7);
    EXPECT_TRUE(screenShows(screen, {}, 0, 5));
}

TEST_F(FillTest, TextModeFailsBeforeAnythingElse) {
    screen.mode = ScreenMode::text;
    const auto failure = failureOf([&] { fillRegion(screen, Point{400, 10}, 5, 5); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, FailureCode::illegalFunctionCall);
    EXPECT_EQ(screen.graphicsCursor, (Point{400, 10}));
    EXPECT_TRUE(screenShows(screen, {}, 0));
}

TEST_F(FillTest, AQueueWithoutRoomForTwoSpansIsOutOfMemory) {
    for (std::size_t capacity : {0u, 1u}) {
        const auto failure = failureOf([&] { SpanQueue queue(capacity, CallSite::here()); });
        ASSERT_TRUE(failure) << capacity;
        EXPECT_EQ(failure->code, FailureCode::outOfMemory);
    }
    EXPECT_FALSE(failureOf([&] { SpanQueue queue(2, CallSite::here()); }));
}

TEST_F(FillTest, ASpanAddedToAFullQueueIsOutOfMemoryAndKeepsWhatWasPainted) {
    // A comb: teeth in every other column below a bar, each tooth a span of its own.
    for (int x = 0; x < screenWidth; x += 2) paintRect(x, 51, x, 199, 7);
    SpanQueue queue(8, CallSite::here());
    const auto failure = failureOf([&] {
        fillWithQueue(screen, Point{10, 10}, 5, 7, queue, CallSite::here());
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, FailureCode::outOfMemory);
    EXPECT_EQ(queue.mostWaiting(), 8u);
    EXPECT_EQ(testing::pixel(screen, 10, 10), 5);
    EXPECT_EQ(testing::pixel(screen, 1, 199), 0);
}

}  // namespace
}  // namespace crescent
