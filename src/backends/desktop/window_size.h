// The size the window opens at, fitted to the screen it opens on.
#pragma once

namespace crescent::desktop {

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// What a screen leaves the window: its usable area (the screen less panels and docks) and the
// frame the window manager puts around the window, both in pixels (the frame's left and right
// edges together, and its top and bottom).
struct ScreenRoom {
    int usableWidth = 0;
    int usableHeight = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// The largest whole multiple of 320x240 whose height is at most two thirds of the usable
// height, and never less than three times (960x720): a picture of a good size on a screen of
// any density, with room around it. Where that and its frame do not fit, the largest exact 4:3
// size that does; never less than 320x240, which a smaller screen then shows in part.
WindowSize startingWindowSize(const ScreenRoom& room);

}  // namespace crescent::desktop
