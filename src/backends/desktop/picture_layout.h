// Where the 320x200 picture goes in a window of a given size, and how it is scaled there.
#pragma once

namespace crescent::desktop {

struct PictureLayout {
    // The 4:3 rectangle the picture fills, centred; the window's other pixels are black bars.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The intermediate texture: the least whole multiples of 320 and 200 at least as large
    // as the rectangle, so that nearest-neighbour scaling into it repeats every source pixel
    // equally often and the final linear step only ever shrinks, by less than one source pixel.
    int scaledWidth = 0;
    int scaledHeight = 0;
};

// For a window of `width` x `height` pixels (each at least 1).
PictureLayout pictureLayout(int width, int height);

}  // namespace crescent::desktop
