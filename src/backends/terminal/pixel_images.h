// The whole 320x200 picture as a terminal's image: sixel, or the kitty graphics protocol.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace crescent::terminal {

// Sixel images of the picture, with the scratch space of one band of six rows kept.
class SixelImage {
public:
    SixelImage();
    ~SixelImage();
    SixelImage(const SixelImage&) = delete;
    SixelImage& operator=(const SixelImage&) = delete;

    // Appends the picture, each pixel `scaleX` wide and `scaleY` high, in the palette's 256
    // colours (as percentages, the sixel's unit), every pixel set: for each band of six rows,
    // each colour in it, run-length coded, from its first column to its last.
    void append(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                int scaleX, int scaleY, std::string& out);

private:
    class Band;
    std::unique_ptr<Band> band_;
};

// Appends the picture as kitty's image 1 in 24-bit RGB, base64 in chunks of at most 4096
// bytes, placed as its placement 1 (so each one replaces the last) at the cursor and scaled by
// the terminal to `columns` x `rows` cells, without moving the cursor or asking for replies.
void appendKittyImage(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                      int columns, int rows, std::string& out);

}  // namespace crescent::terminal
