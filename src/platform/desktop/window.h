// The graphics display: a resizable window that shows the 320x200 picture at 4:3.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/desktop/start_options.h"
#include "platform/desktop/wall_clock.h"
#include "platform/platform.h"

namespace crescent::desktop {

// The picture is scaled sharply: first by whole numbers of pixels, nearest neighbour, to an
// intermediate texture at least as large as the picture's place on screen, then by one linear
// step down to that place (see PictureLayout). Every source pixel thus covers the same number
// of screen pixels give or take one blended edge, at any window size.
class Window {
public:
    explicit Window(const WallClock& clock, WindowStart start = WindowStart::windowed)
        : clock_(clock), start_(start) {}
    ~Window() { close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window showing `pixels` through `palette`, both read at every presentation;
    // in full screen when it was made with `WindowStart::fullscreen`.
    // Returns false, with the cause in `failure()`, when there is no display to open it on.
    bool open(const platform::PixelBytes& pixels, const platform::PaletteColours& palette);
    void close();
    bool isOpen() const { return window_ != nullptr; }
    const std::string& failure() const { return failure_; }

    // The picture or the window has changed: present it at the next refresh.
    void invalidate() { changed_ = true; }
    // Presents when a change is waiting and the display's next refresh is near; with vertical
    // sync the presentation itself then waits for the refresh, briefly.
    void presentIfDue(std::int64_t now);
    // The wall time of the next presentation; never, while no change is waiting.
    std::int64_t nextPresentation() const;

    void toggleFullscreen();

private:
    bool fail(const char* what);
    void refreshLayout();
    void draw();

    const WallClock& clock_;
    const WindowStart start_;
    const platform::PixelBytes* pixels_ = nullptr;
    const platform::PaletteColours* palette_ = nullptr;
    std::string failure_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;  // 320x200, scaled nearest neighbour
    SDL_Texture* scaled_ = nullptr;   // whole multiples of 320x200, scaled linearly
    int scaledWidth_ = 0;
    int scaledHeight_ = 0;
    SDL_Rect placement_{};  // the 4:3 rectangle the picture fills, centred in the window
    bool changed_ = false;
    std::int64_t refreshInterval_ = 0;  // ns
    std::int64_t nextPresentation_ = 0;
};

}  // namespace crescent::desktop
