// The picture in a terminal's pixels, sixel or kitty, scaled by whole numbers and centred.
#pragma once

#include <string>

#include "backends/shared/picture_changes.h"
#include "backends/terminal/pixel_images.h"
#include "backends/terminal/terminal_graphics.h"
#include "platform/platform.h"

namespace crescent::terminal {

class PixelPicture {
public:
    explicit PixelPicture(Graphics graphics) : graphics_(graphics) {}

    // For a terminal of this size; whether the picture fits in its pixels. The next drawing
    // clears the terminal and draws the picture whole.
    bool resize(const TerminalSize& size);
    const PixelLayout& layout() const { return layout_; }

    // Appends to `out` the whole picture as an image at its place, when any of `rows`
    // changed: a terminal's image is replaced whole.
    void draw(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
              const shared::ChangedRows& rows, std::string& out);

    // What takes the picture away again where the terminal keeps images apart from its cells.
    const char* removal() const;

private:
    Graphics graphics_;
    PixelLayout layout_;
    bool whole_ = true;
    SixelImage sixel_;
};

}  // namespace crescent::terminal
