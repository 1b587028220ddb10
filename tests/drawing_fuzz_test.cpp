// Thousands of random lines, boxes, circles and fills, many of them far off the screen, on a
// screen placed between guard bytes: nothing outside the 64000 pixels may change, every
// failure must be one the drawing rules allow, and where the rules fix the result exactly it
// is checked against an independent statement of them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "drawing_canvas.h"
#include "expect_failure.h"
#include "guarded_screen.h"
#include "screen/circle.h"
#include "screen/fill.h"
#include "screen/line.h"
#include "screen/pixels.h"
#include "screen_state.h"
#include "test_machine.h"

namespace crescent {
namespace {

using testing::failureOf;
using testing::GuardedScreen;
using testing::PixelSet;
using testing::ruledLine;
using testing::ScreenState;
using testing::TestMachine;

// a / b rounded to the nearest integer, halves away from zero, in exact integers.
std::int64_t roundedQuotient(std::int64_t a, std::int64_t b) {
    // Computes floor(|a|/|b| + 1/2) without leaving integers, then puts the sign back: 7/3 gives
    // 17/6 = 2, and -7/2 gives 16/4 = 4, returned as -4. `b` must not be zero.
    const std::int64_t magnitude = (2 * std::llabs(a) + std::llabs(b)) / (2 * std::llabs(b));
    return (a < 0) != (b < 0) ? -magnitude : magnitude;
}

// The end-point clipping as the rules state it, rounding each move's exact quotient.
std::optional<PixelSet> ruledClip(Point p, Point q) {
    auto code = [](std::int64_t x, std::int64_t y) {
        // One bit for each edge the point lies beyond; 0 means the point is on the 320 by 200
        // screen, and a corner region sets two bits.
        return (x < 0 ? 1 : 0) | (x > 319 ? 2 : 0) | (y < 0 ? 4 : 0) | (y > 199 ? 8 : 0);
    };
    // 64 bits are needed: a product below can reach 65535 * 32768, and `roundedQuotient` doubles
    // it.
    std::int64_t px = p.x, py = p.y, qx = q.x, qy = q.y;
    for (;;) {
        int pc = code(px, py);
        int qc = code(qx, qy);
        if ((pc | qc) == 0) {
            // A set forgets which end is which, so the swaps below do not affect a comparison.
            // Ends that meet in one pixel give a set of one.
            return PixelSet{{std::int16_t(px), std::int16_t(py)},
                            {std::int16_t(qx), std::int16_t(qy)}};
        }
        // Both ends lie beyond the same edge, so no part of the line can reach the screen.
        if ((pc & qc) != 0) return std::nullopt;
        // From here on p is an end that lies outside. The codes are swapped along with the
        // coordinates because the branches below read `pc`.
        if (pc == 0) std::swap(px, qx), std::swap(py, qy), std::swap(pc, qc);
        const std::int64_t dx = qx - px, dy = qy - py;
        // The ends share no edge bit at this point, so whichever difference is divided by below
        // cannot be zero. A point beyond a corner is moved in x first, and the next pass takes a
        // fresh code for y.
        if ((pc & 3) != 0) {
            const std::int64_t b = (pc & 1) != 0 ? 0 : 319;
            // This uses the old `px`, so it must come before `px` is set. From (-10, 50) to (10,
            // 60) the move adds 10 * 10 / 20 = 5, giving (0, 55).
            py += roundedQuotient(dy * (b - px), dx);
            px = b;
        } else {
            const std::int64_t b = (pc & 4) != 0 ? 0 : 199;
            px += roundedQuotient(dx * (b - py), dy);
            py = b;
        }
    }
}

// One flag per pixel of the screen.
using PixelMask = std::vector<bool>;

// The pixels reachable from `start` by horizontal and vertical steps through pixels that are
// not `border`.
PixelMask reachable(const Screen& screen, Point start, std::uint8_t border) {
    PixelMask mask(pixelCount);
    // A start off the screen or on the border colour reaches nothing, so the mask stays all false.
    if (!testing::onScreen(start.x, start.y) ||
        testing::pixel(screen, start.x, start.y) == border) {
        return mask;
    }
    std::vector<Point> pending{start};
    // Pixels are marked when pushed, not when popped, so none enters the stack twice and the loop
    // must end.
    mask[start.y * screenWidth + start.x] = true;
    while (!pending.empty()) {
        const Point p = pending.back();
        pending.pop_back();
        const Point next[] = {{std::int16_t(p.x + 1), p.y},
                              {std::int16_t(p.x - 1), p.y},
                              {p.x, std::int16_t(p.y + 1)},
                              {p.x, std::int16_t(p.y - 1)}};
        for (const Point& n : next) {
            // This has to come before the index is formed: x = 320 would otherwise alias the first
            // pixel of the next row.
            if (!testing::onScreen(n.x, n.y)) continue;
            const int i = n.y * screenWidth + n.x;
            if (!mask[i] && testing::pixel(screen, n.x, n.y) != border) {
                mask[i] = true;
                pending.push_back(n);
            }
        }
    }
    return mask;
}

// A real coordinate as a pixel coordinate, worked out on its own: rounded to the nearest
// integer, ties to even, of which the low 16 bits are read as a signed value; nothing when the
// rounded value leaves the 32-bit range.
std::optional<std::int16_t> ruledCoordinate(float r) {
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(static_cast<double>(r));
    // Written as a negated range test so that NaN, which fails both comparisons, also gives
    // nothing.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
    // Goes through a signed 64-bit integer because converting a negative real straight to unsigned
    // is undefined. 40000 keeps its low 16 bits, 0x9C40, and reads back as -25536.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFF));
}

// Fixture for the random drawing tests. `draw` runs a call and appends the pixels it changed to
// `changed_`; a test must empty that list with one of the take functions before its next `draw`,
// or the results of two calls run together.
class DrawingFuzz : public ::testing::Test {
protected:
    std::int16_t coordinate(int spread) {
        return std::int16_t(std::uniform_int_distribution<int>(-spread, 319 + spread)(random_));
    }
    Point point(int spread) {
        // Scaling by 5/8 fits y to the screen's shape: 319 * 5 / 8 = 199, so `point(0)` is always
        // on the screen. A spread of 1800 gives x from -1800 to 2119 and y from -1125 to 1324.
        return Point{coordinate(spread), std::int16_t(coordinate(spread) * 5 / 8)};
    }
    Point anyPoint() {
        std::uniform_int_distribution<int> any(-32768, 32767);
        return Point{std::int16_t(any(random_)), std::int16_t(any(random_))};
    }
    std::int16_t colour(int low, int high) {
        return std::int16_t(std::uniform_int_distribution<int>(low, high)(random_));
    }
    bool chance(int percent) {
        return std::uniform_int_distribution<int>(1, 100)(random_) <= percent;
    }

    // Runs one drawing call and checks what every call must keep: the guards, the screen's
    // other fields, and that the pixels it changed now hold `value`. Returns the failure.
    std::optional<RunFailure> draw(std::uint8_t value, const std::function<void()>& call) {
        const platform::PixelBytes before = screen.pixels;
        const ScreenState fields = ScreenState(screen).withoutDrawing();
        const std::optional<RunFailure> failure = failureOf(call);
        EXPECT_TRUE(guarded->guardsIntact());
        EXPECT_TRUE(ScreenState(screen).withoutDrawing() == fields);
        // Only a difference in value counts as a change. A pixel painted with the colour it
        // already had goes unseen, so tests that compare whole shapes first choose a background
        // that suits this.
        for (int i = 0; i < pixelCount; ++i) {
            if (screen.pixels[i] != before[i]) {
                EXPECT_EQ(screen.pixels[i], value) << "pixel " << i;
                changed_.push_back(Point{std::int16_t(i % 320), std::int16_t(i / 320)});
            }
        }
        return failure;
    }

    // The pixels the last call changed, collected by `draw`.
    PixelSet takeChanged() {
        const PixelSet set(changed_.begin(), changed_.end());
        changed_.clear();
        return set;
    }
    PixelMask takeChangedMask() {
        PixelMask mask(pixelCount);
        for (const Point& p : changed_) mask[p.y * screenWidth + p.x] = true;
        changed_.clear();
        return mask;
    }

    void expectNoFailure(const std::optional<RunFailure>& failure) {
        EXPECT_FALSE(failure) << "code " << (failure ? int(failure->code) : 0);
    }
    // Accepts success as well as overflow; the caller decides what each outcome must leave behind.
    void expectOverflowAtMost(const std::optional<RunFailure>& failure) {
        if (failure) {
            EXPECT_EQ(failure->code, FailureCode::overflow);
        }
    }

    // The seed is fixed and each test gets a new fixture, so each starts from the same sequence.
    // Adding or reordering random draws changes every later case in that test.
    std::mt19937 random_{20240607};
    TestMachine tm;
    // Declaration order matters here: the guarded screen is built from `tm`, and `screen` refers
    // into the guarded screen.
    std::unique_ptr<GuardedScreen> guarded = std::make_unique<GuardedScreen>(tm.machine);
    Screen& screen = inGraphicsMode(guarded->screen);
    std::vector<Point> changed_;

private:
    static Screen& inGraphicsMode(Screen& screen) {
        screen.mode = ScreenMode::graphics;
        // Colour -1 draws in the foreground, so the tests expect 15 for it.
        screen.foreground = 15;
        return screen;
    }
};

TEST_F(DrawingFuzz, LinesNearTheScreenFollowTheClippingAndDrawingRules) {
    for (int i = 0; i < 4000; ++i) {
        if (i % 50 == 0) screen.pixels.fill(0);
        const Point p = point(chance(30) ? 0 : 1800);
        const Point q = point(chance(30) ? 0 : 1800);
        const std::int16_t c = colour(-1, 300);
        // Colours above 255 are expected to keep their low eight bits: 300 paints 44 and 256
        // paints 0.
        const std::uint8_t value = c == -1 ? screen.foreground : std::uint8_t(c);
        // The background must differ from the paint, or `draw` would see no change; a paint of 0
        // therefore gets a background of 1.
        screen.pixels.fill(value == 0 ? 1 : 0);
        expectNoFailure(draw(value, [&] { drawLine(screen, p, q, c); }));
        // The cursor takes the requested end point, not the clipped one, even when the line misses
        // the screen.
        EXPECT_EQ(screen.graphicsCursor, q);
        const std::optional<PixelSet> ends = ruledClip(p, q);
        const auto clipped = clipLine(p, q, screen.clipRect, CallSite::here());
        ASSERT_EQ(ends.has_value(), clipped.has_value());
        if (!ends) {
            EXPECT_TRUE(takeChanged().empty());
            continue;
        }
        ASSERT_EQ(*ends, (PixelSet{clipped->p, clipped->q}))
            << testing::describe(p) << "-" << testing::describe(q);
        // The expected line runs between the clipped, rounded ends, which may differ slightly from
        // the matching stretch of the unclipped line.
        EXPECT_EQ(takeChanged(), ruledLine(clipped->p, clipped->q))
            << testing::describe(p) << "-" << testing::describe(q);
    }
}

TEST_F(DrawingFuzz, LinesAnywhereOnlyEverOverflowAndThenDrawNothing) {
    int overflows = 0;
    for (int i = 0; i < 4000; ++i) {
        // Half the lines start on the screen, the rest anywhere in the 16-bit range, so long
        // differences that overflow come up along with lines that get drawn.
        const Point p = chance(50) ? anyPoint() : point(0);
        const Point q = anyPoint();
        const auto failure = draw(7, [&] { drawLine(screen, p, q, 7); });
        expectOverflowAtMost(failure);
        EXPECT_EQ(screen.graphicsCursor, q);
        const PixelSet changed = takeChanged();
        if (failure) {
            ++overflows;
            // An overflow must come before the first pixel is written; a partly drawn line would
            // show up here.
            EXPECT_TRUE(changed.empty());
        }
        if (i % 100 == 0) screen.pixels.fill(0);
    }
    // Makes sure the overflow path was really exercised.
    EXPECT_GT(overflows, 0);
}

TEST_F(DrawingFuzz, LinesInRealsOnlyEverOverflowAndOtherwiseDrawTheRoundedLine) {
    std::uniform_real_distribution<float> near(-3000.0f, 3000.0f);
    // Reaches past the 32-bit limit of about 2.147e9, so some values cannot be converted, while
    // most of the others wrap to an unrelated 16-bit coordinate.
    std::uniform_real_distribution<float> far(-3.0e9f, 3.0e9f);
    int overflows = 0;
    for (int i = 0; i < 1000; ++i) {
        const RealPoint p{near(random_), near(random_)};
        const RealPoint q{chance(20) ? far(random_) : near(random_), near(random_)};
        screen.pixels.fill(0);
        const Point cursorBefore = screen.graphicsCursor;
        const auto failure = draw(9, [&] { drawLine(screen, p, q, 9); });
        const std::optional<std::int16_t> px = ruledCoordinate(p.x), py = ruledCoordinate(p.y);
        const std::optional<std::int16_t> qx = ruledCoordinate(q.x), qy = ruledCoordinate(q.y);
        if (!px || !py || !qx || !qy) {
            ++overflows;
            // Prints only `q.x` because the other three coordinates stay within 3000 of zero and
            // always convert.
            ASSERT_TRUE(failure) << q.x;
            EXPECT_EQ(failure->code, FailureCode::overflow);
            EXPECT_TRUE(takeChanged().empty());
            // A coordinate that cannot be converted leaves the cursor alone, whereas an overflow
            // in a line with integer ends still moves it.
            EXPECT_EQ(screen.graphicsCursor, cursorBefore);
            continue;
        }
        expectNoFailure(failure);
        const Point a{*px, *py};
        const Point b{*qx, *qy};
        EXPECT_EQ(screen.graphicsCursor, b);
        const std::optional<PixelSet> ends = ruledClip(a, b);
        const auto clipped = clipLine(a, b, screen.clipRect, CallSite::here());
        ASSERT_EQ(ends.has_value(), clipped.has_value());
        if (!ends) {
            EXPECT_TRUE(takeChanged().empty());
            continue;
        }
        ASSERT_EQ(*ends, (PixelSet{clipped->p, clipped->q}));
        EXPECT_EQ(takeChanged(), ruledLine(clipped->p, clipped->q))
            << testing::describe(a) << "-" << testing::describe(b);
    }
    EXPECT_GT(overflows, 0);
}

TEST_F(DrawingFuzz, BoxesNeverFailAndOnTheScreenAreFourRuledLines) {
    for (int i = 0; i < 1500; ++i) {
        screen.pixels.fill(0);
        const bool onScreen = chance(30);
        // Boxes off the screen are split between the whole 16-bit range and a margin of 400, where
        // edges often cross the screen.
        const Point p = onScreen ? point(0) : chance(50) ? anyPoint() : point(400);
        const Point q = onScreen ? point(0) : chance(50) ? anyPoint() : point(400);
        expectNoFailure(draw(200, [&] { drawBox(screen, p, q, 200); }));
        EXPECT_EQ(screen.graphicsCursor, q);
        const PixelSet changed = takeChanged();
        if (onScreen) {
            // The sides are the rows q.y and p.y, then the columns q.x and p.x. Merging sets
            // counts shared corners once, and a box with p equal to q shrinks to one pixel.
            PixelSet expected = ruledLine({p.x, q.y}, q);
            expected.merge(ruledLine(p, {q.x, p.y}));
            expected.merge(ruledLine({q.x, p.y}, q));
            expected.merge(ruledLine(p, {p.x, q.y}));
            EXPECT_EQ(changed, expected) << testing::describe(p) << "-" << testing::describe(q);
        }
    }
}

TEST_F(DrawingFuzz, CirclesFailOnlyAsTheRulesSayAndStayInsideTheirEllipse) {
    std::uniform_real_distribution<float> small(-20.0f, 400.0f);
    std::uniform_real_distribution<float> huge(30000.0f, 34000.0f);
    int failures = 0;
    for (int i = 0; i < 1500; ++i) {
        if (i % 40 == 0) screen.pixels.fill(0);
        const Point centre = chance(20) ? anyPoint() : point(300);
        // Negative zero equals zero in comparisons but carries a sign bit, so it needs its own
        // case.
        const float radius = chance(3) ? huge(random_) : chance(2) ? -0.0f : small(random_);
        const std::int16_t c = colour(-3, 300);
        const std::uint8_t value = c == -1 ? screen.foreground : std::uint8_t(c);
        const auto failure = draw(value, [&] { drawCircle(screen, centre, radius, c); });
        EXPECT_EQ(screen.graphicsCursor, centre);
        const PixelSet changed = takeChanged();
        const long r = std::lround(radius);  // no tie falls in these ranges
        std::optional<FailureCode> expected;
        // The order of the checks matters: a bad colour or a negative radius wins over a radius
        // that is too large. The sign is read before rounding, so -0.2 fails although it rounds to
        // 0.
        if (c < -1 || std::signbit(radius)) {
            expected = FailureCode::illegalFunctionCall;
        } else if (r > 32767) {
            expected = FailureCode::overflow;
        }
        ASSERT_EQ(failure.has_value(), expected.has_value()) << radius << " " << c;
        if (failure) {
            ++failures;
            EXPECT_EQ(failure->code, *expected) << radius << " " << c;
            EXPECT_TRUE(changed.empty());
            continue;
        }
        // The half height is r * 213 / 256 rounded to nearest: r = 100 gives 21428 / 256 = 83.
        // This only bounds the circle; its exact outline is not checked.
        const int height = (213 * int(r) + 128) / 256;
        for (const Point& p : changed) {
            ASSERT_LE(std::abs(p.x - centre.x), r) << radius;
            ASSERT_LE(std::abs(p.y - centre.y), height) << radius;
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(DrawingFuzz, FillsPaintExactlyTheReachableRegionAndNeverLeaveTheScreen) {
    int outOfMemory = 0;
    for (int i = 0; i < 300; ++i) {
        screen.pixels.fill(0);
        // Never 0, so the cleared background cannot count as border.
        const std::uint8_t border = std::uint8_t(colour(1, 255));
        for (int k = 0; k < 12; ++k) {
            if (chance(50)) {
                // The outlines are drawn directly rather than through `draw`, so they do not enter
                // `changed_`.
                drawLine(screen, point(200), point(200), border);
            } else {
                drawCircle(screen, point(100), float(colour(0, 150)), border);
            }
        }
        // One start in ten may fall off the screen; the region is then empty and the fill must
        // change nothing.
        const Point start = chance(10) ? point(30) : point(0);
        const bool samePaint = chance(70);
        const std::uint8_t paint = samePaint ? border : std::uint8_t(colour(0, 255));
        // Must be worked out before the fill, which may paint the region in the border colour and
        // so make it unreachable.
        const PixelMask region = reachable(screen, start, border);
        const auto failure = draw(paint, [&] { fillRegion(screen, start, paint, border); });
        EXPECT_EQ(screen.graphicsCursor, start);
        const PixelMask changed = takeChangedMask();
        if (failure) {
            EXPECT_EQ(failure->code, FailureCode::outOfMemory);
            ++outOfMemory;
            continue;
        }
        for (int k = 0; k < pixelCount; ++k) {
            // With its own border colour as paint every reachable pixel changes; with another
            // paint colour an area already in it may stop the fill early.
            if (samePaint) {
                // The screen holds only 0 and the border colour before the fill, so each reachable
                // pixel was 0 and must show as changed.
                ASSERT_EQ(changed[k], region[k]) << "pixel " << k;
            } else if (changed[k]) {
                ASSERT_TRUE(region[k]) << "pixel " << k;
            }
        }
    }
    // The loop lets a fill run out of memory and carries on, but across the whole run none may.
    EXPECT_EQ(outOfMemory, 0);
}

}  // namespace
}  // namespace crescent
