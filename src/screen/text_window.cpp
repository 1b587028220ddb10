#include "screen/text_window.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "screen/font.h"

namespace crescent {

namespace {

constexpr int cellSize = 8;

// Every pattern of a glyph row's eight bits spread into eight bytes, 0xFF under each set bit,
// so that a row of a cell is written as one eight-byte word rather than pixel by pixel.
using RowMask = std::array<std::uint8_t, cellSize>;
static_assert(sizeof(RowMask) == sizeof(std::uint64_t));
constexpr auto rowMasks = [] {
    std::array<RowMask, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < cellSize; ++x) masks[bits][x] = (bits & (0x80 >> x)) != 0 ? 0xFF : 0;
    }
    return masks;
}();

// Graphics-mode cells are written whole, so whatever the cell held before vanishes behind the
// glyph: that is what gives printed text its black box over a picture.
void drawGlyph(Screen& screen, int row, int column, std::uint8_t code) {
    const Glyph& bits = glyph(code);
    const int left = cellSize * (column - 1);
    const int top = cellSize * (row - 1);
    // The colour in every byte: masked, each pixel is the colour under a set bit and 0 elsewhere,
    // whatever the byte order of the word.
    const std::uint64_t colour = screen.foreground * std::uint64_t{0x0101010101010101};
    for (int y = 0; y < cellSize; ++y) {
        std::uint64_t pixels = 0;
        std::memcpy(&pixels, rowMasks[bits[y]].data(), sizeof pixels);
        pixels &= colour;
        std::memcpy(screen.row(top + y) + left, &pixels, sizeof pixels);
    }
}

TextCell* textRow(Screen& screen, int row) {
    return screen.textCells.data() + (row - 1) * screen.columns;
}

// The window's rows move up one text row and its bottom row is freed; rows outside the window
// (row 25) stay where they are.
void scrollWindowUp(Screen& screen) {
    const int top = screen.windowTop;
    const int bottom = screen.windowBottom;
    if (screen.mode == ScreenMode::graphics) {
        std::uint8_t* first = screen.row(cellSize * (top - 1));
        const std::size_t moved = static_cast<std::size_t>(bottom - top) * cellSize * screenWidth;
        std::memmove(first, first + cellSize * screenWidth, moved);
        std::memset(first + moved, screen.background, cellSize * screenWidth);
        screen.display.invalidate();
    } else {
        TextCell* first = textRow(screen, top);
        const std::size_t moved = static_cast<std::size_t>(bottom - top) * screen.columns;
        std::copy(first + screen.columns, first + screen.columns + moved, first);
        std::fill(first + moved, first + moved + screen.columns, TextCell{});
    }
    screen.pacer.spend(cost::scroll);
}

}  // namespace

void writeCells(Screen& screen, std::string_view characters) {
    TextCursor& cursor = screen.textCursor;
    if (screen.mode == ScreenMode::graphics) {
        for (const char c : characters) {
            drawGlyph(screen, cursor.row, cursor.column++, static_cast<std::uint8_t>(c));
        }
        screen.display.invalidate();
    } else {
        TextCell* cell = textRow(screen, cursor.row) + (cursor.column - 1);
        for (const char c : characters) *cell++ = TextCell{static_cast<std::uint8_t>(c), 7};
        cursor.column += static_cast<std::uint8_t>(characters.size());
    }
    screen.pacer.spend(cost::textCell * static_cast<std::int64_t>(characters.size()));
}

void lineFeed(Screen& screen) {
    TextCursor& cursor = screen.textCursor;
    if (cursor.row == textRows) cursor.row = screen.windowBottom;
    if (cursor.row == screen.windowBottom) {
        scrollWindowUp(screen);
    } else {
        ++cursor.row;
    }
}

}  // namespace crescent
