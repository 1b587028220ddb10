/*
 * Wraps the generated box and pixel arrays in one MoonTable, without copying the pixels.
 */
#include <cstdint>

#include "icon/moon_table.h"

namespace crescent::icon {

namespace {

#include "icon/show_moon.inc"

}  // namespace

const MoonTable showMoonTable{moonBox[0], moonBox[1], moonBox[2], moonBox[3], moonPixels};

}  // namespace crescent::icon
