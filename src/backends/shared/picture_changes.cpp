/*
 * Compares a picture with the private copy kept by the previous call and takes the new one as the
 * next reference, shown or not, so each difference is reported once and the caller must keep it
 * until the row is presented.
 */
#include "backends/shared/picture_changes.h"

#include <cstring>

namespace crescent::shared {

using platform::screenHeight;
using platform::screenWidth;

ChangedRows PictureChanges::take(const platform::PixelBytes& pixels,
                                 const platform::PaletteColours& palette) {
    ChangedRows changed;
    if (!known_) {
        changed.set();
    } else {
        std::bitset<256> changedEntries;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            changedEntries[i] = palette[i] != palette_[i];
        }
        const bool paletteChanged = changedEntries.any();
        for (int y = 0; y < screenHeight; ++y) {
            const std::uint8_t* row = pixels.data() + y * screenWidth;
            if (std::memcmp(row, pixels_.data() + y * screenWidth, screenWidth) != 0) {
                changed[y] = true;
            } else if (paletteChanged) {
                // Pixels are palette indexes: if only entry 7 changed, a row of 3s stays clear,
                // while the first 7 found marks its row and ends the search.
                for (int x = 0; x < screenWidth && !changed[y]; ++x) {
                    changed[y] = changedEntries[row[x]];
                }
            }
        }
    }
    pixels_ = pixels;
    palette_ = palette;
    known_ = true;
    return changed;
}

}  // namespace crescent::shared
