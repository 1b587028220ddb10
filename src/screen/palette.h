// The palette: the VGA's default 256 colours and the two operations that change entries.
#pragma once

#include <cstdint>

#include "failure/call_site.h"
#include "screen/screen.h"

namespace crescent {

// The table the display firmware loads for the 320x200 256-colour mode.
const Palette& defaultPalette();

// Sets entry `index` (its low 8 bits) to `colour`; -1 leaves the entry as it is. A component
// above 63 or a non-zero top byte is "Illegal function call".
void setPaletteEntry(Screen& screen, std::int16_t index, PackedColour colour,
                     CallSite site = CallSite::here());

// Loads the default palette into all 256 entries as one block.
void resetPalette(Screen& screen, CallSite site = CallSite::here());

}  // namespace crescent
