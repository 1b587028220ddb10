// The terminal host's parts: the bytes of its keys read as key positions, and the picture in
// half-block cells, laid out at 4:3 and rewritten only where it changed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "backends/terminal/cell_picture.h"
#include "backends/terminal/terminal_keys.h"

namespace crescent::terminal {
namespace {

using shared::KeyPosition;

struct KeyCase {
    const char* name;
    std::string_view bytes;
    KeyPosition position;
    shared::KeyModifiers modifiers;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.name;
}

class TerminalKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeys, AreReadAsTheirPositions) {
    const std::string_view bytes = GetParam().bytes;
    const std::vector<shared::KeyPress> presses =
        keyPressesOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_EQ(presses.size(), 1U);
    EXPECT_EQ(presses[0].position, GetParam().position);
    EXPECT_EQ(presses[0].modifiers.shift, GetParam().modifiers.shift);
    EXPECT_EQ(presses[0].modifiers.control, GetParam().modifiers.control);
    EXPECT_EQ(presses[0].modifiers.alternate, GetParam().modifiers.alternate);
}

// xterm's and VT220's sequences, as terminals send them.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TerminalKeys,
    ::testing::Values(KeyCase{"escapeAlone", "\x1b", KeyPosition::escape, {}},
                      KeyCase{"letter", "q", shared::letterKey('q'), {}},
                      KeyCase{"capital", "Q", shared::letterKey('q'), {.shift = true}},
                      KeyCase{"shiftedSign", "?", KeyPosition::slash, {.shift = true}},
                      KeyCase{"shiftedDigit", ")", KeyPosition::digit0, {.shift = true}},
                      KeyCase{"enter", "\r", KeyPosition::enter, {}},
                      KeyCase{"backspace", "\x7f", KeyPosition::backspace, {}},
                      KeyCase{"ctrlC", "\x03", shared::letterKey('c'), {.control = true}},
                      KeyCase{"ctrlSIsPause", "\x13", KeyPosition::pause, {}},
                      KeyCase{"altX", "\x1bx", shared::letterKey('x'), {.alternate = true}},
                      KeyCase{"up", "\x1b[A", KeyPosition::up, {}},
                      KeyCase{"leftInApplicationMode", "\x1bOD", KeyPosition::left, {}},
                      KeyCase{"ctrlRight", "\x1b[1;5C", KeyPosition::right, {.control = true}},
                      KeyCase{"f1", "\x1bOP", shared::functionKey(1), {}},
                      KeyCase{"f5", "\x1b[15~", shared::functionKey(5), {}},
                      KeyCase{"shiftF12", "\x1b[24;2~", shared::functionKey(12), {.shift = true}},
                      KeyCase{"pageDown", "\x1b[6~", KeyPosition::pageDown, {}},
                      KeyCase{"deleteKey", "\x1b[3~", KeyPosition::deleteKey, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalKeys, AnswersToQueriesAreNoKeys) {
    const std::string_view bytes = "\x1b[?62;4;22c\x1b_Gi=31;OK\x1b\\a";
    const std::vector<shared::KeyPress> presses =
        keyPressesOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_EQ(presses.size(), 1U);
    EXPECT_EQ(presses[0].position, shared::letterKey('a'));
}

struct LayoutCase {
    int columns;
    int rows;
    CellLayout layout;
};

class CellLayouts : public ::testing::TestWithParam<LayoutCase> {};

// 4:3 with cells twice as high as wide is 8 columns for every 3 rows.
TEST_P(CellLayouts, FitAtFourToThreeCentred) {
    EXPECT_EQ(cellLayoutFor(GetParam().columns, GetParam().rows), GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CellLayouts,
                         ::testing::Values(
                             // Rows are the limit: 24 rows, 64 columns, 8 to either side.
                             LayoutCase{80, 24, {64, 24, 8, 0}},
                             // Columns are: 30 rows of 80 columns, centred in 50.
                             LayoutCase{80, 50, {80, 30, 0, 10}},
                             // The picture's own 320x200 pixels are the most.
                             LayoutCase{400, 120, {267, 100, 66, 10}}));

// The escapes that draw the cells, and the cells they paint: counts of the half block.
int halfBlocks(const std::string& text) {
    int count = 0;
    for (std::size_t at = text.find("\u2580"); at != std::string::npos;
         at = text.find("\u2580", at + 1)) {
        ++count;
    }
    return count;
}

TEST(CellPicture, WritesEveryCellFirstThenOnlyTheCellsThatChanged) {
    CellPicture cells;
    cells.resize(80, 24);
    platform::PixelBytes pixels{};
    platform::PaletteColours palette{};
    palette[1] = {63, 0, 0};
    std::string out;
    cells.draw(pixels, palette, shared::ChangedRows().set(), out);
    EXPECT_EQ(halfBlocks(out), 64 * 24);
    EXPECT_EQ(out.find("\x1b[2J"), 4U) << "the screen is cleared first";

    // One pixel at the centre of the upper half of cell (0, 0): that cell alone, its upper
    // half red, its lower black.
    pixels[2 * platform::screenWidth + 2] = 1;
    out.clear();
    shared::ChangedRows row2;
    row2.set(2);
    cells.draw(pixels, palette, row2, out);
    EXPECT_EQ(halfBlocks(out), 1);
    EXPECT_NE(out.find("\x1b[1;9H"), std::string::npos) << "row 1, column 9: " << out;
    EXPECT_NE(out.find("\x1b[38;2;255;0;0m"), std::string::npos) << out;

    // Nothing changed: nothing but the reset.
    out.clear();
    cells.draw(pixels, palette, row2, out);
    EXPECT_EQ(out, "\x1b[0m");
}

}  // namespace
}  // namespace crescent::terminal
