// The page's terminal: 80 by 25 cells written a byte at a time, shown in UTF-8.
#include "backends/web/page_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace crescent::web {
namespace {

void write(PageTerminal& screen, std::string_view text) {
    screen.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Row `row` (from 0) of what the screen shows.
std::string rowOf(const PageTerminal& screen, int row) {
    const std::string text = screen.utf8();
    std::size_t start = 0;
    for (int r = 0; r < row; ++r) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

TEST(PageTerminal, StartsBlankWithTwentyFiveRows) {
    const PageTerminal screen;
    EXPECT_EQ(screen.utf8(), std::string(24, '\n'));
}

TEST(PageTerminal, LinesEndWithCarriageReturnAndLineFeed) {
    PageTerminal screen;
    write(screen, "Crescent\r\nsecond\r\n");
    EXPECT_EQ(rowOf(screen, 0), "Crescent");
    EXPECT_EQ(rowOf(screen, 1), "second");
    EXPECT_EQ(rowOf(screen, 2), "");
    // A line feed alone moves down and keeps the column; a return alone overwrites the row.
    write(screen, "ab\ncd\rX");
    EXPECT_EQ(rowOf(screen, 2), "ab");
    EXPECT_EQ(rowOf(screen, 3), "X cd");
}

TEST(PageTerminal, ShowsCodePage437) {
    PageTerminal screen;
    write(screen, "\xDB\xB0 \xE3");
    EXPECT_EQ(rowOf(screen, 0), "\u2588\u2591 \u03C0");
}

TEST(PageTerminal, WrapsAfterTheEightiethColumn) {
    PageTerminal screen;
    write(screen, std::string(80, 'a'));
    EXPECT_EQ(rowOf(screen, 1), "");
    write(screen, "b");
    EXPECT_EQ(rowOf(screen, 0), std::string(80, 'a'));
    EXPECT_EQ(rowOf(screen, 1), "b");
}

TEST(PageTerminal, ScrollsPastTheLastRow) {
    PageTerminal screen;
    for (int line = 0; line < 26; ++line) write(screen, std::to_string(line) + "\r\n");
    // 26 lines and the cursor's empty row below them: the first two have gone off the top.
    EXPECT_EQ(rowOf(screen, 0), "2");
    EXPECT_EQ(rowOf(screen, 23), "25");
    EXPECT_EQ(rowOf(screen, 24), "");
}

TEST(PageTerminal, BackspaceTabAndBell) {
    PageTerminal screen;
    write(screen, "ab\bc\tx\a");
    EXPECT_EQ(rowOf(screen, 0), "ac      x");
    write(screen, "\b\b\b\b\b\b\b\b\b\b\bZ");
    EXPECT_EQ(rowOf(screen, 0), "Zc      x");
}

}  // namespace
}  // namespace crescent::web
