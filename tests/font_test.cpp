#include "screen/font.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <map>
#include <string_view>

namespace crescent {
namespace {

// The glyph's pixels in one row, leftmost pixel as the most significant bit.
int rowOf(const Glyph& g, int y) {
    return g[y];
}

// The glyph's pixels in one column, read top to bottom as a byte the way a row is read left to
// right: the top row is the most significant bit.
int columnOf(const Glyph& g, int x) {
    int bits = 0;
    for (int y = 0; y < 8; ++y) {
        if (g[y] & (0x80 >> x)) bits |= 0x80 >> y;
    }
    return bits;
}

int litPixels(const Glyph& g) {
    int count = 0;
    for (std::uint8_t row : g) count += static_cast<int>(std::bitset<8>(row).count());
    return count;
}

bool isBlankCode(int code) {
    return code == 0x00 || code == 0x20 || code == 0xFF;
}

TEST(Font, SolidBlockIsFullAndTheBlanksAreEmpty) {
    EXPECT_EQ(glyph(219), (Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    for (int code : {0, 32, 255}) EXPECT_EQ(glyph(code), Glyph{}) << "code " << code;
}

TEST(Font, BlockElementsAreExactHalvesAndEvenShades) {
    struct Row {
        int code;
        Glyph rows;
    };
    const Row halves[] = {
        {220, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},  // lower half
        {223, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},  // upper half
        {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
        {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
    };
    for (const Row& row : halves) EXPECT_EQ(glyph(row.code), row.rows) << "code " << row.code;
    // Light, medium and dark shade cover a quarter, a half and three quarters of the cell.
    EXPECT_EQ(litPixels(glyph(176)), 16);
    EXPECT_EQ(litPixels(glyph(177)), 32);
    EXPECT_EQ(litPixels(glyph(178)), 48);
}

// Which line, if any, leaves a box-drawing glyph through one edge of its cell.
enum class Line { none, single, doubled };

// Every glyph draws its lines in the same place, so neighbouring cells join: a single line
// crosses an edge in the two middle pixels, a double one in two pairs with a gap between them.
int edgeCrossing(Line line, int single, int doubled) {
    return line == Line::none ? 0 : line == Line::single ? single : doubled;
}

TEST(Font, BoxDrawingLinesMeetTheCellEdgesWhereTheirNeighboursDo) {
    constexpr Line o = Line::none, s = Line::single, d = Line::doubled;
    struct Row {
        int code;
        Line up, down, left, right;
    };
    const Row boxes[] = {
        {179, s, s, o, o}, {180, s, s, s, o}, {181, s, s, d, o}, {182, d, d, s, o},
        {183, o, d, s, o}, {184, o, s, d, o}, {185, d, d, d, o}, {186, d, d, o, o},
        {187, o, d, d, o}, {188, d, o, d, o}, {189, d, o, s, o}, {190, s, o, d, o},
        {191, o, s, s, o}, {192, s, o, o, s}, {193, s, o, s, s}, {194, o, s, s, s},
        {195, s, s, o, s}, {196, o, o, s, s}, {197, s, s, s, s}, {198, s, s, o, d},
        {199, d, d, o, s}, {200, d, o, o, d}, {201, o, d, o, d}, {202, d, o, d, d},
        {203, o, d, d, d}, {204, d, d, o, d}, {205, o, o, d, d}, {206, d, d, d, d},
        {207, s, o, d, d}, {208, d, o, s, s}, {209, o, s, d, d}, {210, o, d, s, s},
        {211, d, o, o, s}, {212, s, o, o, d}, {213, o, s, o, d}, {214, o, d, o, s},
        {215, d, d, s, s}, {216, s, s, d, d}, {217, s, o, s, o}, {218, o, s, o, s},
    };
    // Vertical lines: columns 3-4, or 1-2 and 5-6. Horizontal lines: row 3, or rows 2 and 4.
    const int verticalSingle = 0x18, verticalDouble = 0x66;
    const int horizontalSingle = 0x10, horizontalDouble = 0x28;
    for (const Row& box : boxes) {
        const Glyph& g = glyph(box.code);
        EXPECT_EQ(rowOf(g, 0), edgeCrossing(box.up, verticalSingle, verticalDouble)) << box.code;
        EXPECT_EQ(rowOf(g, 7), edgeCrossing(box.down, verticalSingle, verticalDouble)) << box.code;
        EXPECT_EQ(columnOf(g, 0), edgeCrossing(box.left, horizontalSingle, horizontalDouble))
            << box.code;
        EXPECT_EQ(columnOf(g, 7), edgeCrossing(box.right, horizontalSingle, horizontalDouble))
            << box.code;
    }
}

TEST(Font, StraightBoxLinesRunUnbrokenAcrossTheCell) {
    struct Row {
        int code;
        int everyRow;     // set in every row: the vertical strokes
        int everyColumn;  // set in every column: the horizontal strokes
    };
    const Row lines[] = {
        {179, 0x18, 0x00}, {186, 0x66, 0x00}, {196, 0x00, 0x10}, {205, 0x00, 0x28},
        {197, 0x18, 0x10}, {215, 0x66, 0x10}, {216, 0x18, 0x28},
    };
    for (const Row& line : lines) {
        const Glyph& g = glyph(line.code);
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(rowOf(g, y) & line.everyRow, line.everyRow) << line.code << " row " << y;
        }
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(columnOf(g, x) & line.everyColumn, line.everyColumn)
                << line.code << " column " << x;
        }
    }
}

TEST(Font, EveryPrintableAsciiCharacterHasPixels) {
    for (int code = 33; code <= 126; ++code) EXPECT_GT(litPixels(glyph(code)), 0) << code;
}

TEST(Font, CapitalsAndDigitsKeepTheBottomRowAndRightColumnForSpacing) {
    // So that neighbouring letters and text rows never touch, the wait message's most of all.
    const std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ONE MOMENT PLEASE...";
    for (char c : letters) {
        const Glyph& g = glyph(static_cast<std::uint8_t>(c));
        EXPECT_EQ(rowOf(g, 7), 0) << c;
        EXPECT_EQ(columnOf(g, 7), 0) << c;
    }
}

TEST(Font, OnlyDescendersReachTheBottomRowAmongSmallLetters) {
    const std::string_view descenders = "gjpqy";
    for (char c = 'a'; c <= 'z'; ++c) {
        const bool descends = descenders.find(c) != std::string_view::npos;
        EXPECT_EQ(glyph(static_cast<std::uint8_t>(c))[7] != 0, descends) << c;
    }
}

TEST(Font, EveryGlyphIsDistinctExceptTheBlanks) {
    // The character set draws the null, the space and the no-break space alike; every other
    // code has a picture of its own.
    std::map<Glyph, int> firstCodeOf;
    for (int code = 0; code < 256; ++code) {
        const auto [entry, added] = firstCodeOf.emplace(glyph(code), code);
        if (!added) {
            EXPECT_TRUE(isBlankCode(code) && isBlankCode(entry->second))
                << "codes " << entry->second << " and " << code << " look the same";
        }
    }
    EXPECT_EQ(firstCodeOf.size(), 254u);
}

}  // namespace
}  // namespace crescent
