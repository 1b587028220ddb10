// The text grid's cells and its scrolling window, shared by printing and console output.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen.h"

namespace crescent {

// Draws `characters` into consecutive cells from the text cursor and moves it past them. The
// caller makes sure they fit on the cursor's row. A graphics cell is rewritten completely:
// glyph pixels in `foreground`, every other pixel in colour 0. A text-mode cell takes the code
// with attribute 7; the terminal is left to the caller, which knows the bytes it was given.
void writeCells(Screen& screen, std::string_view characters);

// Moves the cursor down one row, column unchanged. Row 25 lies outside the window, so it is
// taken as the window's bottom row first; at the bottom row the window scrolls up instead.
void lineFeed(Screen& screen);

}  // namespace crescent
