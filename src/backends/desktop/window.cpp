#include "backends/desktop/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "backends/desktop/cpu_scaled_presentation.h"
#include "backends/desktop/display_connection.h"
#include "backends/desktop/gpu_scaled_presentation.h"
#include "backends/desktop/renderer_choice.h"
#include "backends/desktop/wayland_display.h"
#include "backends/desktop/window_icon.h"
#include "backends/desktop/window_size.h"
#include "backends/posix/audio_output.h"
#include "backends/posix/library_chatter.h"

namespace crescent::desktop {

namespace {

constexpr int fallbackRefreshRate = 60;
// A presentation is made this long before the refresh is due, so that under vertical sync it
// waits only briefly for the refresh instead of missing it and waiting a whole one.
constexpr std::int64_t presentationLead = 2'000'000;  // ns
// How long a new window waits at most for the window manager to tell the size of its frame.
constexpr std::int64_t frameWait = 250'000'000;  // ns

// The variable's value, or nothing when it is unset or empty.
const char* environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Without a display SDL falls back to drivers that draw nowhere, and the show would run unseen
// with no way to stop it from the terminal. Only a user who chose such a driver gets one.
bool drawsNowhere() {
    if (environmentValue("SDL_VIDEODRIVER") != nullptr) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::string noDisplayCause() {
    const char* x = environmentValue("DISPLAY");
    const char* wayland = environmentValue("WAYLAND_DISPLAY");
    if (x == nullptr && wayland == nullptr) return "no display is named (DISPLAY is not set)";
    std::string cause = "no display answers at";
    if (x != nullptr) cause += std::string(" DISPLAY=") + x;
    if (wayland != nullptr) cause += std::string(" WAYLAND_DISPLAY=") + wayland;
    return cause;
}

// Whether SDL's video system would turn to a Wayland compositor: when chosen, or when no X
// display is named (SDL tries X first).
bool mayUseWayland() {
    const char* driver = environmentValue("SDL_VIDEODRIVER");
    if (driver != nullptr) return std::strcmp(driver, "wayland") == 0;
    return environmentValue("DISPLAY") == nullptr;
}

// The display the mouse pointer is on; the first one where that cannot be told.
int displayUnderPointer() {
    SDL_Point pointer{};
    SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) {
            return display;
        }
    }
    return 0;
}

// The display's area that windows may take (the screen less panels and docks).
SDL_Rect usableArea(int display) {
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) SDL_GetDisplayBounds(display, &area);
    return area;
}

}  // namespace

bool Window::fail(const char* what) {
    failure_ = std::string(what) + ": " + SDL_GetError();
    close();
    return false;
}

bool Window::open() {
    if (isOpen()) return true;
    watchDisplayConnection();
    silenceWaylandMessages();
    if (std::string wayland; mayUseWayland() && waylandLacksSeat(wayland)) {
        failure_ = "cannot open the display: the Wayland display " + wayland +
                   " has no seat (no keyboard, no pointer)";
        return false;
    }
    bool started = false;
    {
        const posix::LibraryChatterMuted quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) return fail("cannot open the display");
    if (drawsNowhere()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        failure_ = "cannot open the display: " + noDisplayCause();
        return false;
    }
    // Opened where the user is looking, as window managers place new windows: on the display
    // under the pointer. Sized for it without a frame until the frame is known.
    const int display = displayUnderPointer();
    const SDL_Rect usable = usableArea(display);
    const WindowSize size = startingWindowSize({usable.w, usable.h});
    // Made full screen from the start, it still has its window size to go back to.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (start_ == WindowStart::fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    {
        const posix::LibraryChatterMuted quiet;
        window_ = SDL_CreateWindow("Crescent", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                   SDL_WINDOWPOS_CENTERED_DISPLAY(display), size.width, size.height,
                                   flags);
    }
    windowedYet_ = start_ != WindowStart::fullscreen;
    if (window_ == nullptr) return fail("cannot open a window on the display");
    const RendererChoice choice = chooseRenderer(window_);
    renderer_ = choice.renderer;
    if (renderer_ == nullptr) return fail("cannot draw in the window");
    // The icon and the frame after the renderer, which may have made the window anew for its
    // kind of drawing. In full screen there is no frame to wait for: that waits for the first
    // switch to the window.
    setWindowIcon(window_);
    if (windowedYet_) fitFrameToScreen(size);
    if (choice.scaling == Scaling::onTheCpu) {
        presentation_ = std::make_unique<CpuScaledPresentation>(window_, renderer_);
    } else {
        presentation_ = std::make_unique<GpuScaledPresentation>(renderer_);
    }
    SDL_ShowCursor(SDL_DISABLE);
    // Keys are read as keys, never composed into text by an input method.
    SDL_StopTextInput();

    SDL_DisplayMode mode{};
    const int refreshRate =
        SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
                mode.refresh_rate > 0
            ? mode.refresh_rate
            : fallbackRefreshRate;
    refreshInterval_ = 1'000'000'000 / refreshRate;
    paused_ = false;
    return true;
}

void Window::fitFrameToScreen(const WindowSize& opened) {
    // The frame the window manager adds is known soon after the window is shown, once its
    // events have come; without a window manager there is none.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    for (const std::int64_t end = clock_.nanoseconds() + frameWait;;) {
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
        if (top + left + bottom + right > 0) break;
        if (clock_.nanoseconds() >= end) return;
        SDL_Delay(5);
    }
    // The display the window is on now: the window manager may have placed it elsewhere.
    const SDL_Rect usable = usableArea(std::max(0, SDL_GetWindowDisplayIndex(window_)));
    const int width = usable.w - left - right;
    const int height = usable.h - top - bottom;
    const WindowSize fitted = startingWindowSize({usable.w, usable.h, left + right, top + bottom});
    if (fitted == opened) return;
    SDL_SetWindowSize(window_, fitted.width, fitted.height);
    SDL_SetWindowPosition(window_, usable.x + left + (width - fitted.width) / 2,
                          usable.y + top + (height - fitted.height) / 2);
}

void Window::close() {
    if (displayLost()) {
        // A display that has refused the program is asked for nothing more: SDL would wait
        // for ever for a destroyed window to be unmapped. What it holds goes with the process.
        static_cast<void>(presentation_.release());
    } else {
        presentation_.reset();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    renderer_ = nullptr;
    window_ = nullptr;
}

shared::Presented Window::present(std::int64_t now, const shared::Picture& picture) {
    // Under vertical sync some drivers would hold the presentation of a window nobody can see
    // until it is shown again. The change waits for that moment, looked for once a refresh
    // (showing it again also sends an event, which asks for a presentation anyway).
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) {
        return {.shown = false, .next = now + refreshInterval_};
    }
    if (picture.paused != paused_) {
        paused_ = picture.paused;
        SDL_SetWindowTitle(window_, paused_ ? "Crescent (paused)" : "Crescent");
    }
    draw(picture);
    // Under vertical sync the presentation has just returned at a refresh: the next one is
    // a refresh interval away. Without it (or where a renderer claims it but does not wait)
    // none begins sooner than a refresh interval after this one did.
    return {.shown = true,
            .next = std::max(clock_.nanoseconds() + refreshInterval_ - presentationLead,
                             now + refreshInterval_)};
}

bool Window::windowEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            // Held down, the combination repeats; only the press itself switches.
            if (event.key.repeat != 0) return false;
            toggleFullscreen();
            return true;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (presentation_ != nullptr) presentation_->texturesLost();
            return true;
        default:
            return true;
    }
}

void Window::draw(const shared::Picture& picture) {
    // Nothing to show that is not on the screen already: no presentation at all.
    if (picture.rows.none()) return;
    if (presentation_->present(picture.pixels, picture.palette, picture.rows)) return;
    // The CPU's frame can be too large for the renderer's textures: the GPU scales instead.
    presentation_ = std::make_unique<GpuScaledPresentation>(renderer_);
    presentation_->present(picture.pixels, picture.palette, shared::ChangedRows().set());
}

void Window::toggleFullscreen() {
    if (!isOpen()) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Started in full screen, the window has never had a frame to fit: the first time it is a
    // window it gets the size and place a start in a window would have given it. Later, it
    // goes back to the size it had.
    if (full && !windowedYet_) {
        windowedYet_ = true;
        fitFrameToScreen({});
    }
}

const Presenter::Watching& Window::watching() const {
    // A tone period is 1.7 ms, and a fan line takes less, but every wake-up costs: the show is
    // woken no more often than what it does can be seen or heard (see DesktopPlatform). Without
    // a sound device only the window's events wait on the step (a stop signal wakes the show
    // at once).
    static constexpr Watching attended{.attended = true,
                                       .pumpInterval = 4'000'000,
                                       .wakeStep = 10'000'000,
                                       .mutedWakeStep = 40'000'000,
                                       .audioBlock = posix::AudioOutput::interactiveBlock};
    return attended;
}

}  // namespace crescent::desktop
