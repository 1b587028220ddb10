// Display modes and clearing.
#pragma once

#include <cstdint>

#include "failure/call_site.h"
#include "screen/screen.h"

namespace crescent {

// 13: the 320x200 graphics mode (opens the display); 0: the text mode (closes it). Selecting
// the mode in force changes nothing. "Illegal function call" when the display cannot show
// the graphics mode, or for a mode outside 0..255.
void setScreenMode(Screen& screen, std::int16_t mode, CallSite site = CallSite::here());

// Text mode only: 40 or 80 columns of 25 rows, cleared, cursor home.
void setTextWidth(Screen& screen, std::int16_t columns, CallSite site = CallSite::here());

// All pixels 0, graphics cursor to the centre, text cursor home.
void clearScreen(Screen& screen, CallSite site = CallSite::here());

}  // namespace crescent
