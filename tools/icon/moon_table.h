// The crescent as a table in a program's own data, so that the program carries its icon
// without running the show: crescent-icon writes the table's C++ source at build time, from
// the same cut-out the installed icons are scaled from, and moonFromTable gives that cut-out
// back.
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

// A C++ source that defines `builtMoonTable` as the table of `moon`.
std::string moonTableSource(const MoonCutout& moon);

MoonCutout moonFromTable(const MoonTable& table);

// The table of the show's own crescent, defined by the source the build writes
// (crescent_built_moon).
extern const MoonTable builtMoonTable;

}  // namespace crescent::icon
