// The graphics display: a resizable window that shows the 320x200 picture at 4:3.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backends/desktop/presentation.h"
#include "backends/desktop/presenter.h"
#include "backends/desktop/start_options.h"
#include "backends/desktop/window_size.h"
#include "backends/posix/wall_clock.h"
#include "platform/platform.h"

namespace crescent::desktop {

// The picture is scaled sharply: first by whole numbers of pixels, nearest neighbour, to an
// intermediate size at least as large as the picture's place on screen, then by one linear
// step down to that place (see PictureLayout). Every source pixel thus covers the same number
// of screen pixels give or take one blended edge, at any window size. The GPU does it, or the
// CPU where the renderer is software anyway (see chooseRenderer); either way only the rows
// that changed since the last presentation are converted and uploaded.
class Window final : public Presenter {
public:
    explicit Window(const posix::WallClock& clock, WindowStart start = WindowStart::windowed)
        : clock_(clock), start_(start) {}
    ~Window() override { close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window, in full screen when it was made with `WindowStart::fullscreen`.
    // Returns false, with the cause in `failure()`, when there is no display to open it on:
    // also when SDL finds none and falls back to a driver that draws nowhere, unless the user
    // chose that driver. Opens at the starting size for the screen (see startingWindowSize).
    bool open() override;
    void close() override;
    bool isOpen() const override { return window_ != nullptr; }
    const std::string& failure() const override { return failure_; }
    // Presents near the display's next refresh; with vertical sync the presentation itself
    // then waits for the refresh, briefly. A window nobody can see is not drawn. The title
    // says whether the show is held by the Pause key.
    shared::Presented present(std::int64_t now, const shared::Picture& picture) override;

    // Shown, resized, exposed: drawn again; the renderer's textures lost: drawn and uploaded
    // anew; Alt+Enter: full screen, or back to the window.
    bool windowEvent(const SDL_Event& event) override;
    // The window's events are all SDL's.
    bool pumpEvents(bool /*connectionReadable*/) override { return false; }
    int connection() const override { return -1; }
    bool gone() const override { return false; }
    const Watching& watching() const override;

private:
    void toggleFullscreen();
    bool fail(const char* what);
    // Once the window manager has framed the window, now at `opened`, gives it the starting
    // size for its display with that frame (see startingWindowSize) and centres it there,
    // unless it has that size already.
    void fitFrameToScreen(const WindowSize& opened);
    void draw(const shared::Picture& picture);

    const posix::WallClock& clock_;
    const WindowStart start_;
    std::string failure_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Presentation> presentation_;
    bool paused_ = false;  // as the title says
    // Whether the window has been shown as a window, framed, rather than in full screen only.
    bool windowedYet_ = false;
    std::int64_t refreshInterval_ = 0;  // ns
};

}  // namespace crescent::desktop
