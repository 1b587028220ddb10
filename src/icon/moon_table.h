// The crescent as a table in a program's own data, so that the program carries its icon
// without running the show: crescent-icon writes the table (show_moon.inc, checked in and
// checked by a test against the show's night sky), from the same cut-out the installed icons
// are scaled from, and moonFromTable gives that cut-out back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "icon/moon_icon.h"

namespace crescent::icon {

// The cut-out's box, and each of its pixels row by row as 0xffRRGGBB, or 0 outside the
// crescent.
struct MoonTable {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    std::span<const std::uint32_t> pixels;
};

// The table of `moon` as show_moon.inc holds it: the C++ definitions of its box (`moonBox`:
// left, top, columns, rows) and its pixels (`moonPixels`).
std::string moonTableSource(const MoonCutout& moon);

MoonCutout moonFromTable(const MoonTable& table);

// The table of the show's own crescent (show_moon.inc).
extern const MoonTable showMoonTable;

}  // namespace crescent::icon
