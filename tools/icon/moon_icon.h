// The program's icon: the night sky's crescent moon as the show draws it, cut out of the
// picture and scaled to an icon's size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace crescent::icon {

// The square around the moon's bright disc (columns 190 to 270, rows 37 to 103, centred on
// (230, 70)): 96 columns by 80 rows, which the picture's 5:6 pixels show as a square.
inline constexpr int iconLeft = 182;
inline constexpr int iconTop = 30;
inline constexpr int iconColumns = 96;
inline constexpr int iconRows = 80;

// The square scaled to `size` by `size` pixels (1 to 1024), each the average of the picture's
// colours over its area (an area filter: nearest neighbour with blended edges when enlarging),
// widened as the display shows them: red, green, blue bytes, row by row.
std::vector<std::uint8_t> moonIcon(const platform::PixelBytes& pixels,
                                   const platform::PaletteColours& palette, int size);

}  // namespace crescent::icon
