// The picture in a terminal's character cells: each cell the upper half block (U+2580), its
// foreground the upper pixel and its background the lower, in 24-bit colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/shared/picture_changes.h"
#include "platform/platform.h"

namespace crescent::terminal {

// The cells the picture takes, and where (counted from 0), in a terminal of the given size:
// as large as fits at 4:3, a cell being twice as high as it is wide, centred; no larger than
// the picture's own pixels. Cell (x, y) of the layout shows, nearest neighbour, the pixels of
// column (2x + 1) * 320 / (2 * columns) in rows (4y + 1) * 200 / (4 * rows) and
// (4y + 3) * 200 / (4 * rows): the centres of its two halves.
struct CellLayout {
    int columns = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    friend bool operator==(const CellLayout&, const CellLayout&) = default;
};
CellLayout cellLayoutFor(int terminalColumns, int terminalRows);

class CellPicture {
public:
    // For a terminal of this size; the next drawing clears it and writes every cell.
    void resize(int terminalColumns, int terminalRows);
    const CellLayout& layout() const { return layout_; }

    // Appends to `out` what brings the terminal from the cells last drawn to `pixels` through
    // `palette`: only the cells that look different, in the source `rows` that changed.
    void draw(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
              const shared::ChangedRows& rows, std::string& out);

private:
    CellLayout layout_;
    bool whole_ = true;
    // Each cell's upper colour in the high 32 bits, its lower in the low; all ones: unknown.
    std::vector<std::uint64_t> cells_;
};

}  // namespace crescent::terminal
