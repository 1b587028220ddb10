/*
 * Checks how printed text, cursor moves and console text change the screen, in graphics mode, in
 * text mode and with output redirected. The graphics tests start from a busy picture, run the real
 * call, paint the same result by hand into a second copy and compare the two whole, so a stray
 * pixel anywhere fails. Text-mode tests do the same with a grid of cells and also check the text
 * that reached the headless console. Rows and columns count from 1 throughout, while pixels and
 * cells are stored from 0, so the helpers subtract 1.
 */
#include "screen/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "expect_failure.h"
#include "picture.h"
#include "screen/font.h"
#include "screen/modes.h"
#include "test_screen.h"

namespace crescent {
namespace {

using platform::PixelBytes;
using testing::busyPicture;
using testing::isIllegalFunctionCall;
using testing::samePicture;
using testing::TestScreen;

constexpr char solid = '\xDB';  // code 219, the glyph with all 64 bits set
const std::string waitMessage = "ONE MOMENT PLEASE...";
const std::string creditLine = "Crescent, a graphics and sound show. Thanks for watching!";

// What a cell write leaves in the cell at (row, column): glyph bits in `colour`, the rest 0.
void paintCell(PixelBytes& pixels, int row, int column, std::uint8_t code, std::uint8_t colour) {
    // The bits come from the same font table the screen code uses, so a wrong glyph shape would
    // not show up here; the tests check placement and colour.
    const Glyph& bits = glyph(code);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Bit 7 of a glyph row is its leftmost pixel.
            const bool set = (bits[y] >> (7 - x)) & 1;
            // Cell (12, 10) begins at y 88, x 72, which is index 88 * 320 + 72 = 28232. Clear bits
            // are written as 0 too, so the picture behind the letters is lost.
            pixels[(8 * (row - 1) + y) * 320 + 8 * (column - 1) + x] = set ? colour : 0;
        }
    }
}

void paintText(PixelBytes& pixels, int row, int column, std::string_view text,
               std::uint8_t colour) {
    // There is no wrapping here: the column just keeps growing, so callers must split a text that
    // passes column 40.
    for (const char c : text)
        paintCell(pixels, row, column++, static_cast<std::uint8_t>(c), colour);
}

// Solid cells first..last of a row, as a run of code 219 paints them.
void paintSolid(PixelBytes& pixels, int row, int first, int last, std::uint8_t colour) {
    for (int y = 8 * (row - 1); y < 8 * row; ++y) {
        // `last` is inclusive, and 8 * last is one past its final pixel: cells 3..40 cover x
        // 16..319.
        std::fill(&pixels[y * 320 + 8 * (first - 1)], &pixels[y * 320 + 8 * last], colour);
    }
}

// The text window's scroll: pixel rows 8..191 up to 0..183, rows 184..191 cleared, 192..199 kept.
void scrollWindow(PixelBytes& pixels) {
    // Copying from the top down reads each row before it is overwritten, because row y + 8 becomes
    // a target only eight steps later.
    for (int y = 0; y < 184; ++y) {
        std::copy(&pixels[(y + 8) * 320], &pixels[(y + 9) * 320], &pixels[y * 320]);
    }
    std::fill(&pixels[184 * 320], &pixels[192 * 320], 0);
}

// Each test gets a fresh screen in mode 13, 40 columns wide. The picture goes in after the mode is
// set, so nothing the mode change does to the pixels can remain.
class GraphicsText : public ::testing::Test {
protected:
    GraphicsText() {
        setScreenMode(screen, 13);
        screen.pixels = busyPicture();
    }

    // Must be declared before `screen`, which is bound to a part of it.
    TestScreen test;
    Screen& screen = test.screen;
};

TEST_F(GraphicsText, TheWaitMessageRewritesItsTwentyCellsInTheMiddleOfTheScreen) {
    setForeground(screen, 63);
    locate(screen, 12, 10);
    // Read after the setup calls, so that the difference counts printText alone: the whole message
    // must cost one invalidation, not one per letter.
    const auto invalidations = test.headless.invalidations();
    printText(screen, waitMessage);

    PixelBytes expected = busyPicture();
    paintText(expected, 12, 10, waitMessage, 63);
    EXPECT_TRUE(samePicture(screen.pixels, expected));
    EXPECT_EQ(screen.textCursor, (TextCursor{13, 1}));
    EXPECT_EQ(test.headless.invalidations(), invalidations + 1);
    // Whatever the letters look like, the cells x 72..231, y 88..95 hold only the text colour
    // and black, and the two spaces (cells 13 and 20) are black boxes in the picture.
    for (int y = 88; y <= 95; ++y) {
        // A check that does not rely on the font table, unlike the comparison above. Twenty cells
        // from column 10 end at column 29, hence x 72..231.
        for (int x = 72; x <= 231; ++x) {
            const std::uint8_t pixel = screen.pixels[y * 320 + x];
            EXPECT_TRUE(pixel == 63 || pixel == 0) << x << ", " << y;
            const int cell = x / 8 + 1;
            if (cell == 13 || cell == 20) {
                EXPECT_EQ(pixel, 0) << x << ", " << y;
            }
        }
    }
}

// A text that does not fit in the rest of its row starts on the next one, unless it already starts
// in column 1. From column 3 there are 40 - 3 + 1 = 38 cells left, so 38 characters stay and 39
// move. A text that fills its last row exactly still ends only one line.
TEST_F(GraphicsText, TheFitRuleDecidesWhereATextStarts) {
    struct Cells {
        int row, first, last;
    };
    const struct {
        const char* name;
        std::int16_t row, column;
        int length;
        std::vector<Cells> cells;
        TextCursor cursor;
    } cases[] = {
        {"39 at column 3 starts on the next row", 5, 3, 39, {{6, 1, 39}}, {7, 1}},
        {"38 at column 3 fits exactly", 5, 3, 38, {{5, 3, 40}}, {6, 1}},
        {"a whole row from column 1, no blank row after", 5, 1, 40, {{5, 1, 40}}, {6, 1}},
        {"longer than a row from column 1 wraps in place",
         5,
         1,
         45,
         {{5, 1, 40}, {6, 1, 5}},
         {7, 1}},
        {"longer than a row from column 3 moves, then wraps",
         5,
         3,
         45,
         {{6, 1, 40}, {7, 1, 5}},
         {8, 1}},
        {"one character in the last cell", 5, 40, 1, {{5, 40, 40}}, {6, 1}},
        {"two characters at the last cell", 5, 40, 2, {{6, 1, 2}}, {7, 1}},
        {"empty text only ends the line", 5, 7, 0, {}, {6, 1}},
        {"256 from column 1 stays",
         5,
         1,
         256,
         {{5, 1, 40}, {6, 1, 40}, {7, 1, 40}, {8, 1, 40}, {9, 1, 40}, {10, 1, 40}, {11, 1, 16}},
         {12, 1}},
        {"256 from column 40 never fits",
         5,
         40,
         256,
         {{6, 1, 40}, {7, 1, 40}, {8, 1, 40}, {9, 1, 40}, {10, 1, 40}, {11, 1, 40}, {12, 1, 16}},
         {13, 1}},
    };
    for (const auto& c : cases) {
        // All cases share one screen, so the picture is restored before each of them.
        screen.pixels = busyPicture();
        setForeground(screen, 5);
        locate(screen, c.row, c.column);
        printText(screen, std::string(c.length, solid));
        PixelBytes expected = busyPicture();
        for (const Cells& cells : c.cells)
            paintSolid(expected, cells.row, cells.first, cells.last, 5);
        EXPECT_TRUE(samePicture(screen.pixels, expected)) << c.name;
        EXPECT_EQ(screen.textCursor, c.cursor) << c.name;
    }
}

TEST_F(GraphicsText, RowTwentyFiveLiesOutsideTheScrollingWindow) {
    setForeground(screen, 9);
    locate(screen, 25, 1);
    printText(screen, std::string(3, solid));
    // The line end takes row 25 as the window's bottom row, so it scrolls the window.
    PixelBytes expected = busyPicture();
    // `expected` is carried on into the second half of the test, so the cells on row 25 must
    // survive both scrolls.
    paintSolid(expected, 25, 1, 3, 9);
    scrollWindow(expected);
    EXPECT_TRUE(samePicture(screen.pixels, expected));
    EXPECT_EQ(screen.textCursor, (TextCursor{24, 1}));

    printText(screen, std::string(40, solid));
    // Painted before scrolling, so the bar ends up on row 23. Filling all 40 cells of row 24 must
    // scroll once, not once for the full row and again for the line end.
    paintSolid(expected, 24, 1, 40, 9);
    scrollWindow(expected);
    EXPECT_TRUE(samePicture(screen.pixels, expected));
    EXPECT_EQ(screen.textCursor, (TextCursor{24, 1}));
}

TEST_F(GraphicsText, ColoursAboveOneHundredAndTwentySevenArePlainColours) {
    for (const std::int16_t colour : {128, 191, 255}) {
        setForeground(screen, colour);
        locate(screen, 3, 1);
        printText(screen, std::string(39, solid));
        PixelBytes expected = busyPicture();
        paintSolid(expected, 3, 1, 39, static_cast<std::uint8_t>(colour));
        EXPECT_TRUE(samePicture(screen.pixels, expected)) << colour;
        // Puts the picture back for the next colour; the fixture supplied it for the first.
        screen.pixels = busyPicture();
    }
}

TEST(Bars, TheBandOfBarsClimbsTheScreen) {
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    clearScreen(screen);
    const std::string bar(39, solid);
    // The first bar, the last one before any scrolling, the first that scrolls, and the last of
    // all.
    const std::vector<int> checkpoints{1, 23, 24, 191};
    for (int k = 1; k <= 191; ++k) {
        setForeground(screen, static_cast<std::int16_t>(k));
        printText(screen, bar);
        if (std::find(checkpoints.begin(), checkpoints.end(), k) == checkpoints.end()) continue;
        // Each bar fills x 0..311 of its row; x 312..319, row 24 and row 25 stay colour 0.
        PixelBytes expected{};
        for (int row = 1; row <= 23; ++row) {
            // Up to bar 23 each bar stays on the row of its own number. From bar 24 on, each line
            // end scrolls, so row 23 holds the newest bar: after bar 24 row 1 holds bar 2, and
            // after bar 191 rows 1..23 hold bars 169..191.
            const int barNumber = k <= 23 ? (row <= k ? row : 0) : k - 23 + row;
            if (barNumber != 0)
                paintSolid(expected, row, 1, 39, static_cast<std::uint8_t>(barNumber));
        }
        EXPECT_TRUE(samePicture(screen.pixels, expected)) << "after bar " << k;
        // The cursor stops at row 24, which is why that row is empty after each scroll.
        const TextCursor cursor{static_cast<std::uint8_t>(k <= 23 ? k + 1 : 24), 1};
        EXPECT_EQ(screen.textCursor, cursor) << "after bar " << k;
    }
}

TEST(Locate, AcceptsTheWindowAndRowTwentyFive) {
    const struct {
        std::int16_t row, column;
    } cells[] = {{1, 1}, {12, 10}, {24, 40}, {25, 1}, {25, 40}};
    TestScreen test;
    setScreenMode(test.screen, 13);
    const PixelBytes before = test.screen.pixels;
    for (const auto& cell : cells) {
        locate(test.screen, cell.row, cell.column);
        EXPECT_EQ(test.screen.textCursor, (TextCursor{static_cast<std::uint8_t>(cell.row),
                                                      static_cast<std::uint8_t>(cell.column)}));
    }
    // Moving the cursor must not draw anything.
    EXPECT_TRUE(samePicture(test.screen.pixels, before));
}

// Besides values just past each edge, some are chosen to look valid if cut to eight bits before
// the check: 281 would become row 25 and 265 column 9.
TEST(Locate, CellsOutsideTheGridFailAndLeaveTheCursor) {
    const struct {
        std::int16_t row, column;
    } cells[] = {{0, 1},   {26, 1},  {1, 41},  {1, 0},   {-1, 1},     {1, -1},
                 {256, 1}, {1, 256}, {281, 1}, {1, 265}, {-32768, 1}, {24, 41}};
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    locate(screen, 7, 8);
    for (const auto& cell : cells) {
        EXPECT_TRUE(isIllegalFunctionCall([&] { locate(screen, cell.row, cell.column); }))
            << cell.row << ", " << cell.column;
        // No case names row 7 or column 8, so a cursor changed even in part would be noticed.
        EXPECT_EQ(screen.textCursor, (TextCursor{7, 8}));
    }
}

// No mode is set, so this runs on the start-up text screen. The column limit follows the current
// width: 80 here, 40 in mode 13.
TEST(Locate, TheEightyColumnTextModeReachesColumnEighty) {
    TestScreen test;
    locate(test.screen, 2, 80);
    EXPECT_EQ(test.screen.textCursor, (TextCursor{2, 80}));
    EXPECT_TRUE(isIllegalFunctionCall([&] { locate(test.screen, 2, 81); }));
}

TEST(SetForeground, TakesColoursZeroToTwoHundredAndFiftyFive) {
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    for (const std::int16_t colour : {0, 1, 63, 191, 255}) {
        setForeground(screen, colour);
        EXPECT_EQ(screen.foreground, colour);
    }
    for (const std::int16_t colour : {256, -1, 32767, -32768}) {
        EXPECT_TRUE(isIllegalFunctionCall([&] { setForeground(screen, colour); })) << colour;
        // 255 is the last colour accepted by the loop above; a refused colour must leave it in
        // place.
        EXPECT_EQ(screen.foreground, 255);
    }
}

// Text sent to a file or pipe instead of the screen. The start-up code does not run in these
// tests, so the flag is set by hand to agree with the platform option below. The picture and the
// cursor at (12, 10) are there to show that neither is touched.
class RedirectedText : public ::testing::Test {
protected:
    RedirectedText() {
        // Start-up routes printed text to standard output when it is not the console.
        screen.printToScreen = false;
        setScreenMode(screen, 13);
        screen.pixels = busyPicture();
        locate(screen, 12, 10);
    }

    TestScreen test{headless::HeadlessPlatform::Options{.outputIsConsole = false}};
    Screen& screen = test.screen;
};

// The 45 characters go out in one piece, with no break at column 40. Each text begins right after
// the previous line end, so none gets an extra line end in front.
TEST_F(RedirectedText, PrintedTextBecomesBytesWithLineEndsAndTheScreenStaysAsItWas) {
    const std::string bar(39, solid);
    const std::string longText(45, 'x');
    printText(screen, waitMessage);
    printText(screen, bar);
    printText(screen, "");
    printText(screen, longText);
    EXPECT_EQ(test.headless.output(),
              waitMessage + "\r\n" + bar + "\r\n" + "\r\n" + longText + "\r\n");
    EXPECT_TRUE(samePicture(screen.pixels, busyPicture()));
    EXPECT_EQ(screen.textCursor, (TextCursor{12, 10}));
    EXPECT_EQ(test.headless.textScreen(), "");
}

// The same rule as on the screen, with bytes already written in place of the column. A line end
// comes first when something has been written and the total would pass 40: 2 + 38 stays, 2 + 39
// moves. With nothing written, even 300 bytes start at once, and an empty text after 5 bytes only
// ends the line.
TEST_F(RedirectedText, TheFitRuleCountsTheBytesSinceTheLastLineEnd) {
    const struct {
        int written;
        int length;
        bool lineEndFirst;
    } cases[] = {{2, 38, false}, {2, 39, true}, {0, 300, false}, {1, 256, true}, {39, 1, false},
                 {39, 2, true},  {40, 1, true}, {5, 0, false},   {45, 1, true}};
    for (const auto& c : cases) {
        // Output piles up over the cases, so only what follows this point is compared.
        const std::size_t before = test.headless.output().size();
        // Set directly to reach each starting count, including 45, which is already past the row
        // width.
        screen.outputColumn = c.written;
        const std::string text(c.length, 'y');
        printText(screen, text);
        EXPECT_EQ(test.headless.output().substr(before),
                  (c.lineEndFirst ? "\r\n" : "") + text + "\r\n")
            << c.written << " written, " << c.length << " more";
        EXPECT_EQ(screen.outputColumn, 0);
    }
}

// Unlike printText, this adds no line end and applies no fit rule.
TEST_F(RedirectedText, ConsoleTextGoesOutUnchanged) {
    const std::string report = "\r\nOverflow in module CRESCENT at address 0004:0021\r\n";
    writeConsoleText(screen, report);
    EXPECT_EQ(test.headless.output(), report);
    EXPECT_TRUE(samePicture(screen.pixels, busyPicture()));
    EXPECT_EQ(screen.textCursor, (TextCursor{12, 10}));
}

// The text-mode screen as rows of `columns` cells.
std::vector<TextCell> textGrid(const Screen& screen) {
    // Only the part in use is copied: 1000 cells at 40 columns, 2000 at 80.
    return {screen.textCells.begin(), screen.textCells.begin() + screen.columns * textRows};
}

void putText(std::vector<TextCell>& grid, int columns, int row, int column, std::string_view text) {
    for (const char c : text) {
        // Row 25, column 1 of a 40-column grid is index 24 * 40 + 1 - 1 = 960.
        grid[(row - 1) * columns + column++ - 1] = TextCell{static_cast<std::uint8_t>(c), 7};
    }
}

TEST(TextModeText, TheCreditLineStandsOnRowOneOfTheEightyColumnScreen) {
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    setScreenMode(screen, 0);
    // The line is 57 characters long, so it needs the 80 columns to stay on one row; without this
    // call it would wrap at 40.
    setTextWidth(screen, 80);
    printText(screen, creditLine);
    std::vector<TextCell> expected(80 * 25);
    putText(expected, 80, 1, 1, creditLine);
    EXPECT_EQ(textGrid(screen), expected);
    EXPECT_EQ(screen.textCursor, (TextCursor{2, 1}));
    EXPECT_EQ(test.headless.textScreen(), creditLine + "\r\n");
}

// The 45 characters fill row 23 and five cells of row 24, and the line end moves them to rows 22
// and 23. The line end after "Z" moves them to 21 and 22. "B" goes from row 2 to row 1 and then
// off the top, so it is missing from the expected grid.
TEST(TextModeText, TextWrapsAndScrollsTheWindowAndRowTwentyFiveStays) {
    TestScreen test;
    Screen& screen = test.screen;
    setScreenMode(screen, 13);
    setScreenMode(screen, 0);
    locate(screen, 2, 1);
    printText(screen, "B");
    locate(screen, 23, 1);
    printText(screen, std::string(45, 'w'));
    EXPECT_EQ(screen.textCursor, (TextCursor{24, 1}));
    locate(screen, 25, 1);
    printText(screen, "Z");
    // Two scrolls: the one after the wrapped text, and the one after "Z" on row 25.
    std::vector<TextCell> expected(40 * 25);
    putText(expected, 40, 25, 1, "Z");
    putText(expected, 40, 21, 1, std::string(40, 'w'));
    putText(expected, 40, 22, 1, std::string(5, 'w'));
    EXPECT_EQ(textGrid(screen), expected);
    EXPECT_EQ(screen.textCursor, (TextCursor{24, 1}));
    // The console text keeps everything in printing order, including the "B" that has scrolled
    // away, with a line end where the long text wrapped.
    EXPECT_EQ(test.headless.textScreen(),
              "B\r\n" + std::string(40, 'w') + "\r\n" + std::string(5, 'w') + "\r\nZ\r\n");
}

const std::string failureLine = "Illegal function call in module CRESCENT at address 0001:0012";
const std::string keyPrompt = "Hit any key to return to system";

// From (3, 5) the first line end leads to row 4. The report's 61 characters fill that row and 21
// cells of row 5. Two more line ends leave row 6 untouched and put the 31-character prompt on row
// 7, so the cursor waits at column 32.
TEST_F(GraphicsText, TheFailureReportIsWrittenOntoTheGraphicsScreen) {
    screen.textCursor = {3, 5};
    writeConsoleText(screen, "\r\n" + failureLine + "\r\n");
    writeConsoleText(screen, "\r\n" + keyPrompt);
    EXPECT_EQ(screen.textCursor, (TextCursor{7, 32}));
    writeConsoleText(screen, "\r\n");
    PixelBytes expected = busyPicture();
    paintText(expected, 4, 1, std::string_view(failureLine).substr(0, 40), 15);
    paintText(expected, 5, 1, std::string_view(failureLine).substr(40), 15);
    paintText(expected, 7, 1, keyPrompt, 15);
    EXPECT_TRUE(samePicture(screen.pixels, expected));
    EXPECT_EQ(screen.textCursor, (TextCursor{8, 1}));
    EXPECT_EQ(test.headless.textScreen(), "");
}

// A line feed alone keeps the column, here 7, and scrolls only when the cursor is on row 24 or 25.
// Both cases end on row 24.
TEST_F(GraphicsText, ConsoleLineFeedsScrollTheWindowFromItsBottomAndFromRowTwentyFive) {
    const struct {
        TextCursor from;
        TextCursor to;
        int scrolls;
    } cases[] = {{{23, 7}, {24, 7}, 0}, {{24, 7}, {24, 7}, 1}, {{25, 7}, {24, 7}, 1}};
    for (const auto& c : cases) {
        screen.pixels = busyPicture();
        screen.textCursor = c.from;
        writeConsoleText(screen, "\n");
        PixelBytes expected = busyPicture();
        if (c.scrolls == 1) scrollWindow(expected);
        EXPECT_TRUE(samePicture(screen.pixels, expected)) << int{c.from.row};
        EXPECT_EQ(screen.textCursor, c.to) << int{c.from.row};
    }
    // A carriage return alone goes back to column 1 and keeps the row.
    writeConsoleText(screen, "\r");
    EXPECT_EQ(screen.textCursor, (TextCursor{24, 1}));
}

// The report opens with a line end, so it stands on row 2 with row 1 blank. At 80 columns its 61
// characters need no wrap, and the console receives the text exactly as written.
TEST(TextModeText, TheFailureReportOnTheStartUpTextScreen) {
    TestScreen test;
    Screen& screen = test.screen;
    const std::string report = "\r\n" + failureLine + "\r\n";
    writeConsoleText(screen, report);
    std::vector<TextCell> expected(80 * 25);
    putText(expected, 80, 2, 1, failureLine);
    EXPECT_EQ(textGrid(screen), expected);
    EXPECT_EQ(screen.textCursor, (TextCursor{3, 1}));
    EXPECT_EQ(test.headless.textScreen(), report);
}

}  // namespace
}  // namespace crescent
