// The terminal host's parts: the bytes of its keys read as key positions, the picture in
// half-block cells, laid out at 4:3 and rewritten only where it changed, the terminal's answers
// of what it draws, and the picture in its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "backends/terminal/cell_picture.h"
#include "backends/terminal/pixel_images.h"
#include "backends/terminal/terminal_graphics.h"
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

struct AnswerCase {
    const char* name;
    std::string_view bytes;
    GraphicsAnswer answer;
};

void PrintTo(const AnswerCase& answerCase, std::ostream* out) {
    *out << answerCase.name;
}

class GraphicsAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(GraphicsAnswers, ChooseWhatTheTerminalSaysItDraws) {
    const std::string_view bytes = GetParam().bytes;
    const GraphicsAnswer answer =
        graphicsAnswerOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(answer.complete, GetParam().answer.complete);
    EXPECT_EQ(answer.graphics, GetParam().answer.graphics);
    EXPECT_EQ(answer.pixelWidth, GetParam().answer.pixelWidth);
    EXPECT_EQ(answer.pixelHeight, GetParam().answer.pixelHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, GraphicsAnswers,
    ::testing::Values(
        // xterm as a VT340: a 4 among the attributes, its size in pixels before.
        AnswerCase{"vt340",
                   "\x1b[4;680;800t\x1b[?63;1;2;4;6;9;15;16;22;28c",
                   {true, Graphics::sixel, 800, 680}},
        // A 4 as the first number is the terminal's class, not sixel.
        AnswerCase{"vt220", "\x1b[?4;1;2c", {true, Graphics::cells, 0, 0}},
        AnswerCase{"tmux", "\x1b[?1;2c", {true, Graphics::cells, 0, 0}},
        // The kitty query's OK before the attributes.
        AnswerCase{"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", {true, Graphics::kitty, 0, 0}},
        AnswerCase{"kittyError",
                   "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c",
                   {true, Graphics::sixel, 0, 0}},
        // Keys typed meanwhile are no answer; no attributes yet: nothing decided.
        AnswerCase{"keysOnly", "q\x1b[A", {false, Graphics::cells, 0, 0}},
        AnswerCase{
            "kittyWithoutAttributes", "\x1b_Gi=31;OK\x1b\\", {false, Graphics::cells, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PixelLayoutCase {
    TerminalSize size;
    PixelLayout layout;
};

class PixelLayouts : public ::testing::TestWithParam<PixelLayoutCase> {};

// Whole numbers across and down, the one down nearest 1.2 times across, above the last row,
// centred on whole cells.
TEST_P(PixelLayouts, ScaleByWholeNumbers) {
    EXPECT_EQ(pixelLayoutFor(GetParam().size), GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PixelLayouts,
    ::testing::Values(
        // 8 x 17 cells: 800 x 663 above the last row holds 640 x 400 (2 and 2), 80 x 24 cells.
        PixelLayoutCase{{100, 40, 800, 680}, {true, 2, 2, 10, 7, 80, 24}},
        // 10 x 20 cells: 1600 x 1180 holds 1280 x 1000 (4 and 5), not 1600 x 1200.
        PixelLayoutCase{{160, 60, 1600, 1200}, {true, 4, 5, 16, 4, 128, 50}},
        // With a row more, 1600 x 1200 (5 and 6) fits exactly, 160 x 60 cells.
        PixelLayoutCase{{200, 61, 2000, 1220}, {true, 5, 6, 20, 0, 160, 60}},
        // Too small for 320 x 200, or no pixels said: cells.
        PixelLayoutCase{{40, 12, 280, 240}, {false}}, PixelLayoutCase{{80, 24, 0, 0}, {false}}));

int base64Value(char digit) {
    const std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return static_cast<int>(digits.find(digit));
}

// Each chunk an APC string of at most 4096 base64 bytes, the first with the image's keys, all
// but the last with m=1; together the picture's pixels in RGB through the widened palette.
TEST(KittyImage, IsThePicturesRgbInChunksOfBase64) {
    platform::PixelBytes pixels{};
    platform::PaletteColours palette{};
    palette[7] = {63, 32, 1};
    pixels[12345] = 7;
    std::string out;
    appendKittyImage(pixels, palette, 80, 24, out);
    std::vector<int> bytes;
    std::size_t at = 0;
    int chunks = 0;
    bool last = false;
    while (at < out.size()) {
        ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "chunk " << chunks;
        ASSERT_FALSE(last) << "a chunk after the last";
        const std::size_t semicolon = out.find(';', at);
        const std::size_t end = out.find("\x1b\\", at);
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        if (chunks == 0) {
            EXPECT_EQ(keys, "a=T,f=24,s=320,v=200,i=1,p=1,C=1,q=2,c=80,r=24,m=1");
        } else {
            EXPECT_TRUE(keys == "m=1" || keys == "m=0") << keys;
        }
        last = keys.ends_with("m=0");
        const std::string data = out.substr(semicolon + 1, end - semicolon - 1);
        EXPECT_LE(data.size(), 4096U);
        ASSERT_EQ(data.size() % 4, 0U);
        for (std::size_t i = 0; i < data.size(); i += 4) {
            int value = 0;
            for (std::size_t j = 0; j < 4; ++j) value = value * 64 + base64Value(data[i + j]);
            bytes.insert(bytes.end(), {value >> 16, (value >> 8) & 255, value & 255});
        }
        at = end + 2;
        ++chunks;
    }
    EXPECT_TRUE(last);
    ASSERT_EQ(bytes.size(), 3U * platform::pixelCount);
    // (63, 32, 1) widened: 255, 130, 4; every other pixel entry 0, black.
    EXPECT_EQ(std::vector<int>(bytes.begin() + 3 * 12345, bytes.begin() + 3 * 12346),
              (std::vector<int>{255, 130, 4}));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 3 * platform::pixelCount - 3);
}

}  // namespace
}  // namespace crescent::terminal
