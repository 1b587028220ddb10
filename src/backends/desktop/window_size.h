// The size the window opens at, fitted to the screen it opens on.
#pragma once

namespace crescent::desktop {

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// For a screen whose usable area (the work area less the window's frame) is `width` x
// `height` pixels: 960x720, three times 320x240, when it fits; otherwise the largest exact 4:3
// size that does; never less than 320x240, which a smaller screen then shows in part.
WindowSize startingWindowSize(int width, int height);

}  // namespace crescent::desktop
