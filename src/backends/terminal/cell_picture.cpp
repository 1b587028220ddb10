/*
 * Turns the palette picture into escape sequences, one half-block character for each cell, and
 * sends only cells whose two colours differ from those last sent. `resize` must come first: it
 * picks the layout and forgets what each cell shows. `draw` then compares each sampled cell with
 * the remembered one and appends cursor moves, colours and characters as needed. The screen is not
 * read back here, so the memory holds only if all that was appended reaches the terminal.
 */
#include "backends/terminal/cell_picture.h"

#include <algorithm>
#include <cstdio>

#include "platform/colour_widening.h"

namespace crescent::terminal {

using platform::screenHeight;
using platform::screenWidth;

namespace {

// Can't equal a real cell: both colours are masked to 24 bits, which leaves the top byte of each
// half zero.
constexpr std::uint64_t unknown = ~std::uint64_t{0};

void append(std::string& out, const char* format, int a, int b, int c = 0) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, format, a, b, c);
    out.append(text, static_cast<std::size_t>(length));
}

}  // namespace

// For example, 80 x 24 gives rows = min(24, 30, 100) = 24 and columns = min(80, 193 / 3, 320) =
// 64, with 8 columns left free on each side.
CellLayout cellLayoutFor(int terminalColumns, int terminalRows) {
    // At 4:3 the picture is 8/3 cells wide for each cell high: a cell is about twice as high
    // as wide and holds two of the picture's rows.
    int rows = std::min({terminalRows, terminalColumns * 3 / 8, screenHeight / 2});
    int columns = std::min({terminalColumns, (rows * 8 + 1) / 3, screenWidth});
    // With no room the layout is empty, and the loops in `draw` then never reach their divisions
    // by `rows` and `columns`.
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    return {columns, rows, (terminalColumns - columns) / 2, (terminalRows - rows) / 2};
}

void CellPicture::resize(int terminalColumns, int terminalRows) {
    layout_ = cellLayoutFor(terminalColumns, terminalRows);
    cells_.assign(static_cast<std::size_t>(layout_.columns) * layout_.rows, unknown);
    whole_ = true;
}

void CellPicture::draw(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                       const shared::ChangedRows& rows, std::string& out) {
    if (whole_) {
        // The terminal's own background where the picture is not.
        out += "\x1b[0m\x1b[2J";
        whole_ = false;
    }
    const platform::ColourTable colours = platform::colourTableOf<platform::argbOf>(palette);
    // Neither start value is a 24-bit colour, so the first cell written sets both colours. That is
    // needed in each drawing, because the last one ended by resetting them.
    std::uint32_t foreground = 0xFFFFFFFF;
    std::uint32_t background = 0xFFFFFFFF;
    for (int y = 0; y < layout_.rows; ++y) {
        // Nearest neighbour: the rows at the centres of the cell's two halves.
        const int upper = (4 * y + 1) * screenHeight / (4 * layout_.rows);
        const int lower = (4 * y + 3) * screenHeight / (4 * layout_.rows);
        // The first cell speaks for its whole row: `resize` forgets all cells together, and a row
        // once begun is filled to its end. A known row is skipped before its colours are looked
        // up, so a palette change shows only where `rows` reports it.
        const bool known = cells_[static_cast<std::size_t>(y) * layout_.columns] != unknown;
        if (known && !rows[upper] && !rows[lower]) continue;
        int cursor = -1;  // the column the terminal's cursor is at, if in this row
        for (int x = 0; x < layout_.columns; ++x) {
            const int source = (2 * x + 1) * screenWidth / (2 * layout_.columns);
            const std::uint32_t top = colours[pixels[upper * screenWidth + source]] & 0xFFFFFF;
            const std::uint32_t bottom = colours[pixels[lower * screenWidth + source]] & 0xFFFFFF;
            const std::uint64_t cell = (std::uint64_t{top} << 32) | bottom;
            std::uint64_t& shown = cells_[static_cast<std::size_t>(y) * layout_.columns + x];
            if (shown == cell) continue;
            shown = cell;
            // Writing a character moves the cursor one column on, so a run of changed cells needs
            // a single move. Terminal positions count from 1.
            if (cursor != x) append(out, "\x1b[%d;%dH", layout_.top + y + 1, layout_.left + x + 1);
            if (top != foreground) {
                append(out, "\x1b[38;2;%d;%d;%dm", static_cast<int>(top >> 16),
                       static_cast<int>((top >> 8) & 0xFF), static_cast<int>(top & 0xFF));
                foreground = top;
            }
            if (bottom != background) {
                append(out, "\x1b[48;2;%d;%d;%dm", static_cast<int>(bottom >> 16),
                       static_cast<int>((bottom >> 8) & 0xFF), static_cast<int>(bottom & 0xFF));
                background = bottom;
            }
            out += "\u2580";
            cursor = x + 1;
        }
    }
    out += "\x1b[0m";
}

}  // namespace crescent::terminal
