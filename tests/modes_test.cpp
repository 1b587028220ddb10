/*
 * Checks how switching the mode, setting the text width and clearing change a screen, and that
 * refused or needless calls change nothing. A test builds a TestScreen, which ties a screen to a
 * headless display, and usually runs scribble once the starting mode is reached, since a real
 * switch would wipe the marks. A ScreenState taken next is the copy to compare with after the
 * call. The display is asked separately whether graphics are open and how many invalidations it
 * has counted.
 */
#include "screen/modes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "expect_failure.h"
#include "picture.h"
#include "screen/palette.h"
#include "screen/text.h"
#include "screen_state.h"
#include "test_screen.h"

namespace crescent {
namespace {

using platform::PixelBytes;
using platform::Rgb6;
using testing::failureOf;
using testing::isIllegalFunctionCall;
using testing::samePicture;
using testing::ScreenState;
using testing::TestScreen;

// Leaves a mark on every part of the screen state.
void scribble(Screen& screen) {
    screen.pixels = testing::busyPicture();
    screen.palette[0] = {1, 2, 3};
    screen.palette[200] = {4, 5, 6};
    screen.textCursor = {7, 9};
    screen.graphicsCursor = {11, 12};
    // 99 is neither 15 nor 7, the foregrounds that modes 13 and 0 set, so a test that finds 99
    // afterwards knows the colour was kept.
    screen.foreground = 99;
    for (std::size_t i = 0; i < screen.textCells.size(); ++i) {
        // The letters repeat every 26 cells: cell 0 holds A, cell 25 Z and cell 26 A again. No
        // cell is a space and 0x1E is not 7, so none passes for a blank one.
        screen.textCells[i] = {static_cast<std::uint8_t>('A' + i % 26), 0x1E};
    }
}

bool allBlank(const Screen& screen) {
    for (const TextCell& cell : screen.textCells) {
        // Blank means a space with 7, whatever the foreground in force: after width 80 the
        // foreground is still 99 and the cells must hold 7 all the same.
        if (!(cell == TextCell{' ', 7})) return false;
    }
    return true;
}

TEST(ScreenModes, TheProgramStartsInTheEightyColumnTextMode) {
    TestScreen test;
    EXPECT_EQ(test.screen.mode, ScreenMode::text);
    EXPECT_EQ(test.screen.columns, 80);
    EXPECT_FALSE(test.headless.graphicsOpen());
}

TEST(ScreenModes, GraphicsModeOpensTheDisplayBlackWithTheDefaultPalette) {
    TestScreen test;
    Screen& screen = test.screen;
    scribble(screen);
    // scribble does not touch the clip rectangle, so it is spoiled here; otherwise the 0, 0, 319,
    // 199 expected below could be left from the start.
    screen.clipRect = ClipRect{5, 6, 7, 8};
    setScreenMode(screen, 13);
    ASSERT_TRUE(test.headless.graphicsOpen());
    // Addresses are compared, not contents: the display must be given the screen's own pixels and
    // palette, so that later changes to them are what it shows.
    EXPECT_EQ(test.headless.shownPixels(), &screen.pixels);
    EXPECT_EQ(test.headless.shownPalette(), &screen.palette);
    EXPECT_EQ(screen.mode, ScreenMode::graphics);
    EXPECT_EQ(screen.columns, 40);
    EXPECT_EQ(screen.windowTop, 1);
    EXPECT_EQ(screen.windowBottom, 24);
    EXPECT_EQ(screen.foreground, 15);
    EXPECT_EQ(screen.background, 0);
    EXPECT_TRUE(samePicture(screen.pixels, PixelBytes{}));
    EXPECT_EQ(screen.textCursor, (TextCursor{1, 1}));
    // The middle of a picture 320 wide and 200 high, whose last column is 319 and last row 199.
    EXPECT_EQ(screen.graphicsCursor, (GraphicsCursor{160, 100}));
    EXPECT_EQ(screen.clipRect.left, 0);
    EXPECT_EQ(screen.clipRect.top, 0);
    EXPECT_EQ(screen.clipRect.right, 319);
    EXPECT_EQ(screen.clipRect.bottom, 199);
    EXPECT_EQ(screen.palette[15], (Rgb6{63, 63, 63}));
    EXPECT_EQ(screen.palette[32], (Rgb6{0, 0, 63}));
    EXPECT_EQ(screen.palette, defaultPalette());
    EXPECT_EQ(test.headless.invalidations(), 1);
}

TEST(ScreenModes, SelectingTheModeInForceChangesNothing) {
    // Mode 0 is reached by way of 13, so the repeated call finds the forty-column text screen and
    // must not clear it.
    for (const std::int16_t mode : {13, 0}) {
        TestScreen test;
        Screen& screen = test.screen;
        setScreenMode(screen, 13);
        if (mode == 0) setScreenMode(screen, 0);
        scribble(screen);
        const ScreenState before(screen);
        const auto invalidations = test.headless.invalidations();
        const auto time = test.headless.time().units();
        setScreenMode(screen, mode);
        EXPECT_TRUE(ScreenState(screen) == before) << "mode " << mode;
        EXPECT_EQ(test.headless.invalidations(), invalidations) << "mode " << mode;
        EXPECT_EQ(test.headless.time().units(), time) << "mode " << mode;
        EXPECT_EQ(test.headless.graphicsOpen(), mode == 13);
    }
}

TEST(ScreenModes, ADisplayThatCannotShowTheGraphicsModeFailsAndChangesNothing) {
    TestScreen test(headless::HeadlessPlatform::Options{.displayAvailable = false});
    Screen& screen = test.screen;
    scribble(screen);
    const ScreenState before(screen);
    // The failure reports the line of the setScreenMode call, so the lambda has to stay whole on
    // the line right after this one; a line put between them breaks the comparison.
    const int line = __LINE__ + 1;
    const auto failure = failureOf([&] { setScreenMode(screen, 13); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, FailureCode::illegalFunctionCall);
    EXPECT_EQ(failure->site.line, static_cast<unsigned>(line));
    EXPECT_TRUE(ScreenState(screen) == before);
    EXPECT_FALSE(test.headless.graphicsOpen());
    EXPECT_EQ(test.headless.invalidations(), 0);
}

// Refused calls: each fails with "Illegal function call" and leaves the screen as it was.
TEST(ScreenModes, RefusedModesAndWidthsFailAndChangeNothing) {
    enum class Call { mode, width };
    // Modes 256 and 269 have the low bytes 0 and 13, so they would be accepted if the number were
    // cut to eight bits. -32768 and 32767 are the ends of the 16-bit range.
    const struct {
        const char* what;
        ScreenMode start;
        Call call;
        std::vector<std::int16_t> values;
    } cases[] = {
        {"modes other than 0 and 13, from text",
         ScreenMode::text,
         Call::mode,
         {-32768, -1, 1, 2, 3, 7, 12, 14, 19, 255, 256, 269, 32767}},
        {"modes other than 0 and 13, from graphics",
         ScreenMode::graphics,
         Call::mode,
         {-32768, -1, 1, 2, 3, 7, 12, 14, 19, 255, 256, 269, 32767}},
        {"widths other than 40 and 80",
         ScreenMode::text,
         Call::width,
         {-80, -1, 0, 1, 25, 39, 41, 79, 81, 120, 256, 32767}},
        // The graphics mode keeps its forty columns: eighty is refused there too.
        {"widths other than 40 in the graphics mode",
         ScreenMode::graphics,
         Call::width,
         {80, 39, 0}},
    };
    for (const auto& c : cases) {
        TestScreen test;
        Screen& screen = test.screen;
        if (c.start == ScreenMode::graphics) setScreenMode(screen, 13);
        scribble(screen);
        // One copy serves for the whole row of values, because each refused call must leave the
        // screen as it found it.
        const ScreenState before(screen);
        for (const std::int16_t value : c.values) {
            EXPECT_TRUE(isIllegalFunctionCall([&] {
                if (c.call == Call::mode) {
                    setScreenMode(screen, value);
                } else {
                    setTextWidth(screen, value);
                }
            })) << c.what
                << ": " << value;
            EXPECT_TRUE(ScreenState(screen) == before) << c.what << ": " << value;
        }
    }
}

TEST(ScreenModes, TextModeFromGraphicsIsFortyColumnsThenWidthEightyGivesEighty) {
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    // Each step over a scribbled screen: the text screen cleared, its window whole, the cursor
    // home; the mode resets the colours, the width keeps them.
    const struct {
        const char* what;
        std::function<void()> call;
        int columns;
        std::uint8_t foreground;
    } steps[] = {
        {"mode 0 from graphics", [&] { setScreenMode(screen, 0); }, 40, 7},
        {"then width 80", [&] { setTextWidth(screen, 80); }, 80, 99},
    };
    // The order matters: the second step starts from the forty columns left by the first. From
    // eighty columns, width 80 would be the width in force and clear nothing.
    for (const auto& step : steps) {
        scribble(screen);
        step.call();
        EXPECT_FALSE(test.headless.graphicsOpen()) << step.what;
        EXPECT_EQ(screen.mode, ScreenMode::text) << step.what;
        EXPECT_EQ(screen.columns, step.columns) << step.what;
        EXPECT_EQ(screen.windowTop, 1) << step.what;
        EXPECT_EQ(screen.windowBottom, 24) << step.what;
        EXPECT_EQ(screen.textCursor, (TextCursor{1, 1})) << step.what;
        EXPECT_EQ(screen.foreground, step.foreground) << step.what;
        EXPECT_EQ(screen.background, 0) << step.what;
        EXPECT_TRUE(allBlank(screen)) << step.what;
    }
    // Nothing of this reaches the terminal: it is the text screen, cleared.
    EXPECT_EQ(test.headless.textScreen(), "");
}

TEST(TextWidth, TheWidthInForceChangesNothingAndTheOtherClearsTheScreen) {
    const struct {
        std::uint8_t from;
        std::int16_t to;
        bool clears;
    } cases[] = {{80, 80, false}, {80, 40, true}, {40, 40, false}, {40, 80, true}};
    for (const auto& c : cases) {
        TestScreen test;
        Screen& screen = test.screen;
        // Going into the graphics mode and back gives a text screen of forty columns without
        // calling setTextWidth, the function being tested.
        if (c.from == 40) {
            setScreenMode(screen, 13);
            setScreenMode(screen, 0);
        }
        scribble(screen);
        const ScreenState before(screen);
        setTextWidth(screen, c.to);
        EXPECT_EQ(screen.columns, c.to);
        if (c.clears) {
            // The braces turn the byte into an int, since a std::uint8_t would be printed as a
            // character.
            EXPECT_TRUE(allBlank(screen)) << int{c.from} << " to " << c.to;
            EXPECT_EQ(screen.textCursor, (TextCursor{1, 1}));
            EXPECT_EQ(screen.foreground, 99) << "the colours are kept";
        } else {
            EXPECT_TRUE(ScreenState(screen) == before) << int{c.from} << " to " << c.to;
        }
    }
}

TEST(TextWidth, TheGraphicsModeKeepsItsFortyColumns) {
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    scribble(screen);
    const ScreenState before(screen);
    setTextWidth(screen, 40);
    EXPECT_TRUE(ScreenState(screen) == before);
}

TEST(ClearScreen, AllPixelsBecomeZeroAndShowWhateverColourEntryZeroHas) {
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    scribble(screen);
    // 4128768 is 63 x 65536, full blue with no red or green, so entry 0 is no longer black and
    // pixels of zero show blue.
    setPaletteEntry(screen, 0, 4128768);
    const ScreenState before(screen);
    // Counted after setPaletteEntry, which adds an invalidation of its own; clearScreen must add
    // exactly one more.
    const auto invalidations = test.headless.invalidations();
    clearScreen(screen);
    EXPECT_TRUE(samePicture(screen.pixels, PixelBytes{}));
    EXPECT_EQ(screen.palette, before.palette);
    EXPECT_EQ(screen.palette[0], (Rgb6{0, 0, 63}));
    EXPECT_EQ(screen.graphicsCursor, (GraphicsCursor{160, 100}));
    EXPECT_EQ(screen.textCursor, (TextCursor{1, 1}));
    EXPECT_EQ(screen.foreground, 99);
    // In the graphics mode clearing sends both cursors home but leaves the text cells, which still
    // hold scribble's letters.
    EXPECT_EQ(screen.textCells, before.textCells);
    EXPECT_EQ(test.headless.invalidations(), invalidations + 1);
}

}  // namespace
}  // namespace crescent
