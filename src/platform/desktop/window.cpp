#include "platform/desktop/window.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/colour_widening.h"
#include "platform/desktop/picture_layout.h"

namespace crescent::desktop {

namespace {

using platform::screenHeight;
using platform::screenWidth;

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
    // Vertical sync where the display offers it, so that no frame is shown torn.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return fail("cannot draw in the window");
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 screenWidth, screenHeight);
    if (picture_ == nullptr) return fail("cannot draw in the window");
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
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
    changed_ = true;
    nextPresentation_ = clock_.nanoseconds();
    return true;
}

void Window::close() {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    scaled_ = nullptr;
    picture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    scaledWidth_ = 0;
    scaledHeight_ = 0;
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
    // a refresh interval away. Without it this simply keeps to the display's rate.
    nextPresentation_ = clock_.nanoseconds() + refreshInterval_ - presentationLead;
}

void Window::refreshLayout() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PictureLayout layout = pictureLayout(std::max(1, width), std::max(1, height));
    placement_ = {layout.x, layout.y, layout.width, layout.height};
    const int scaledWidth = layout.scaledWidth;
    const int scaledHeight = layout.scaledHeight;
    if (scaled_ != nullptr && scaledWidth == scaledWidth_ && scaledHeight == scaledHeight_) {
        return;
    }
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                scaledWidth, scaledHeight);
    scaledWidth_ = scaledWidth;
    scaledHeight_ = scaledHeight;
    if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
}

void Window::draw() {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &texels, &pitch) == 0) {
        platform::convertToArgb(*pixels_, *palette_, texels, pitch);
        SDL_UnlockTexture(picture_);
    }

    refreshLayout();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // A renderer that cannot draw into textures gets the picture scaled in one nearest step:
    // still square-edged, though the rows can then differ by a screen pixel in height.
    const bool twoSteps = scaled_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_) == 0;
    if (twoSteps) {
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, twoSteps ? scaled_ : picture_, nullptr, &placement_);
    SDL_RenderPresent(renderer_);
}

void Window::toggleFullscreen() {
    if (!isOpen()) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    changed_ = true;
}

}  // namespace crescent::desktop
