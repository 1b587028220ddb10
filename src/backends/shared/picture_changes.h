// Which rows of the 320x200 picture look different from when they were last presented.
#pragma once

#include <bitset>

#include "platform/platform.h"

namespace crescent::shared {

using ChangedRows = std::bitset<platform::screenHeight>;

// The core only says that something changed; this finds what, by comparing the picture with a
// copy of the one last presented: a row changed when one of its pixels did, or when the
// palette entry of one of its pixels did (the opening's ramps change only the palette).
class PictureChanges {
public:
    // The rows that differ from the last call's picture (every row on the first call, and after
    // `forget`), and the picture remembered for the next call.
    ChangedRows take(const platform::PixelBytes& pixels, const platform::PaletteColours& palette);
    // What was presented is gone (a new window, a lost texture): every row counts as changed.
    void forget() { known_ = false; }

private:
    bool known_ = false;
    platform::PixelBytes pixels_{};
    platform::PaletteColours palette_{};
};

}  // namespace crescent::shared
