// Text on the screen: the cursor, the text colour, printing with its fit rule and line ends,
// and the scrolling text window.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure/call_site.h"
#include "screen/screen.h"

namespace crescent {

// Moves the text cursor; "Illegal function call" for a cell outside the window or row 25.
void locate(Screen& screen, std::int16_t row, std::int16_t column,
            CallSite site = CallSite::here());

// The text colour and the default drawing colour, 0..255.
void setForeground(Screen& screen, std::int16_t colour, CallSite site = CallSite::here());

// Prints `text` at the cursor (on the graphics screen, the text screen, or redirected
// standard output) and ends the line.
void printText(Screen& screen, std::string_view text, CallSite site = CallSite::here());

// Writes characters as the operating system's console output does, for the failure report:
// CR returns to column 1, LF goes down a row (scrolling the window at its bottom), anything
// else is drawn at the cursor. Goes wherever `printText` would.
void writeConsoleText(Screen& screen, std::string_view text);

}  // namespace crescent
