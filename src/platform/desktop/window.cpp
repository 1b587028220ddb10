#include "platform/desktop/window.h"

#include <algorithm>
#include <limits>

#include "platform/desktop/cpu_scaled_presentation.h"
#include "platform/desktop/gpu_scaled_presentation.h"
#include "platform/desktop/renderer_choice.h"

namespace crescent::desktop {

namespace {

// Three times 320 wide and 3.6 times 200 high: the picture at 4:3, as a 4:3 monitor showed it.
constexpr int startWidth = 960;
constexpr int startHeight = 720;
constexpr int fallbackRefreshRate = 60;
// A presentation is made this long before the refresh is due, so that under vertical sync it
// waits only briefly for the refresh instead of missing it and waiting a whole one.
constexpr std::int64_t presentationLead = 2'000'000;  // ns

}  // namespace

bool Window::fail(const char* what) {
    failure_ = std::string(what) + ": " + SDL_GetError();
    close();
    return false;
}

bool Window::open(const platform::PixelBytes& pixels, const platform::PaletteColours& palette) {
    if (isOpen()) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot open the display");
    // Made full screen from the start, it still has its window size to go back to.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (start_ == WindowStart::fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow("Crescent", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               startWidth, startHeight, flags);
    if (window_ == nullptr) return fail("cannot open a window on the display");
    const RendererChoice choice = chooseRenderer(window_);
    renderer_ = choice.renderer;
    if (renderer_ == nullptr) return fail("cannot draw in the window");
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
    pixels_ = &pixels;
    palette_ = &palette;
    changes_.forget();
    changed_ = redraw_ = true;
    nextPresentation_ = clock_.nanoseconds();
    return true;
}

void Window::close() {
    presentation_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    pixels_ = nullptr;
    palette_ = nullptr;
}

std::int64_t Window::nextPresentation() const {
    return isOpen() && changed_ ? nextPresentation_ : std::numeric_limits<std::int64_t>::max();
}

void Window::presentIfDue(std::int64_t now) {
    if (!isOpen() || !changed_ || now < nextPresentation_) return;
    // A window nobody can see is not drawn: under vertical sync some drivers would hold the
    // presentation until it is shown again. The change waits for that moment instead.
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    changed_ = false;
    draw();
    // Under vertical sync the presentation has just returned at a refresh: the next one is
    // a refresh interval away. Without it (or where a renderer claims it but does not wait)
    // none begins sooner than a refresh interval after this one did.
    nextPresentation_ = std::max(clock_.nanoseconds() + refreshInterval_ - presentationLead,
                                 now + refreshInterval_);
}

void Window::texturesLost() {
    if (presentation_ != nullptr) presentation_->texturesLost();
    changes_.forget();
    redraw();
}

void Window::draw() {
    const ChangedRows changed = changes_.take(*pixels_, *palette_);
    // Nothing to show that is not on the screen already: no presentation at all.
    if (changed.none() && !redraw_) return;
    redraw_ = false;
    if (presentation_->present(*pixels_, *palette_, changed)) return;
    // The CPU's frame can be too large for the renderer's textures: the GPU scales instead.
    presentation_ = std::make_unique<GpuScaledPresentation>(renderer_);
    presentation_->present(*pixels_, *palette_, ChangedRows().set());
}

void Window::toggleFullscreen() {
    if (!isOpen()) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw();
}

}  // namespace crescent::desktop
