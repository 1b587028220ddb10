/*
 * Draws the picture as one terminal image, in the protocol chosen at construction. `resize` must
 * come first and report a fit, since `draw` does not check for one itself.
 */
#include "backends/terminal/pixel_picture.h"

#include <cstdio>

namespace crescent::terminal {

bool PixelPicture::resize(const TerminalSize& size) {
    layout_ = pixelLayoutFor(size);
    whole_ = true;
    return layout_.fits;
}

void PixelPicture::draw(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                        const shared::ChangedRows& rows, std::string& out) {
    // A pending clear goes ahead of the test for changed rows, so after a resize the picture is
    // sent even if no row changed.
    if (whole_) {
        // The terminal's own background around the picture.
        out += "\x1b[0m\x1b[2J";
        whole_ = false;
    } else if (rows.none()) {
        return;
    }
    char cursor[32];
    const int length =
        std::snprintf(cursor, sizeof cursor, "\x1b[%d;%dH", layout_.top + 1, layout_.left + 1);
    out.append(cursor, static_cast<std::size_t>(length));
    if (graphics_ == Graphics::kitty) {
        appendKittyImage(pixels, palette, layout_.columns, layout_.rows, out);
    } else {
        sixel_.append(pixels, palette, layout_.scaleX, layout_.scaleY, out);
    }
}

const char* PixelPicture::removal() const {
    return graphics_ == Graphics::kitty ? "\x1b_Ga=d,q=2\x1b\\" : "";
}

}  // namespace crescent::terminal
