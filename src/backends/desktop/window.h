// The graphics display: a resizable window that shows the 320x200 picture at 4:3.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backends/desktop/presentation.h"
#include "backends/desktop/start_options.h"
#include "backends/desktop/wall_clock.h"
#include "backends/desktop/window_size.h"
#include "backends/shared/picture_changes.h"
#include "platform/platform.h"

namespace crescent::desktop {

// The picture is scaled sharply: first by whole numbers of pixels, nearest neighbour, to an
// intermediate size at least as large as the picture's place on screen, then by one linear
// step down to that place (see PictureLayout). Every source pixel thus covers the same number
// of screen pixels give or take one blended edge, at any window size. The GPU does it, or the
// CPU where the renderer is software anyway (see chooseRenderer); either way only the rows
// that changed since the last presentation are converted and uploaded.
class Window {
public:
    explicit Window(const WallClock& clock, WindowStart start = WindowStart::windowed)
        : clock_(clock), start_(start) {}
    ~Window() { close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window showing `pixels` through `palette`, both read at every presentation;
    // in full screen when it was made with `WindowStart::fullscreen`.
    // Returns false, with the cause in `failure()`, when there is no display to open it on:
    // also when SDL finds none and falls back to a driver that draws nowhere, unless the user
    // chose that driver. Opens at the starting size for the screen (see startingWindowSize).
    bool open(const platform::PixelBytes& pixels, const platform::PaletteColours& palette);
    void close();
    bool isOpen() const { return window_ != nullptr; }
    const std::string& failure() const { return failure_; }

    // The picture may have changed: present it at the next refresh, if it has.
    void invalidate() { changed_ = true; }
    // The window needs drawing again though the picture may be as it was (shown, resized).
    void redraw() { changed_ = redraw_ = true; }
    // The renderer lost what it held: everything is drawn and uploaded anew.
    void texturesLost();
    // Presents when a change is waiting and the display's next refresh is near; with vertical
    // sync the presentation itself then waits for the refresh, briefly.
    void presentIfDue(std::int64_t now);
    // The wall time of the next presentation; never, while no change is waiting.
    std::int64_t nextPresentation() const;
    // Whether the picture has been presented in the window, shown, since it was opened.
    bool presentedYet() const { return presentedYet_; }

    void toggleFullscreen();
    // The title says whether the show is held by the Pause key.
    void showPaused(bool paused);

private:
    bool fail(const char* what);
    // Once the window manager has framed the window, now at `opened`, gives it the starting
    // size for its display with that frame (see startingWindowSize) and centres it there,
    // unless it has that size already.
    void fitFrameToScreen(const WindowSize& opened);
    void draw();

    const WallClock& clock_;
    const WindowStart start_;
    const platform::PixelBytes* pixels_ = nullptr;
    const platform::PaletteColours* palette_ = nullptr;
    std::string failure_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Presentation> presentation_;
    shared::PictureChanges changes_;
    bool changed_ = false;
    bool redraw_ = false;
    bool presentedYet_ = false;
    // Whether the window has been shown as a window, framed, rather than in full screen only.
    bool windowedYet_ = false;
    std::int64_t refreshInterval_ = 0;  // ns
    std::int64_t nextPresentation_ = 0;
};

}  // namespace crescent::desktop
