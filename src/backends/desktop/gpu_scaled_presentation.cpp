#include "backends/desktop/gpu_scaled_presentation.h"

#include <algorithm>

#include "backends/desktop/picture_layout.h"
#include "platform/colour_widening.h"

namespace crescent::desktop {

using platform::screenHeight;
using platform::screenWidth;

void GpuScaledPresentation::texturesLost() {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    scaled_ = nullptr;
    picture_ = nullptr;
    scaledWidth_ = 0;
    scaledHeight_ = 0;
}

void GpuScaledPresentation::refreshLayout() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PictureLayout layout = pictureLayout(std::max(1, width), std::max(1, height));
    placement_ = {layout.x, layout.y, layout.width, layout.height};
    if (scaled_ != nullptr && layout.scaledWidth == scaledWidth_ &&
        layout.scaledHeight == scaledHeight_) {
        return;
    }
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                layout.scaledWidth, layout.scaledHeight);
    scaledWidth_ = layout.scaledWidth;
    scaledHeight_ = layout.scaledHeight;
    if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
}

bool GpuScaledPresentation::present(const platform::PixelBytes& pixels,
                                    const platform::PaletteColours& palette,
                                    const shared::ChangedRows& changed) {
    const bool made = picture_ == nullptr;
    if (made) {
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
        if (picture_ == nullptr) return false;
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    }
    // Only the band from the first changed row to the last is uploaded; all of a new texture.
    const shared::ChangedRows uploaded = made ? shared::ChangedRows().set() : changed;
    int first = 0;
    while (first < screenHeight && !uploaded[first]) ++first;
    int last = screenHeight - 1;
    while (last > first && !uploaded[last]) --last;
    const SDL_Rect band{0, first, screenWidth, last - first + 1};
    void* texels = nullptr;
    int pitch = 0;
    if (first < screenHeight) {
        if (SDL_LockTexture(picture_, &band, &texels, &pitch) == 0) {
            platform::convertRows<platform::argbOf>(pixels, palette, first, last, texels, pitch);
            SDL_UnlockTexture(picture_);
        } else {
            // What it holds is out of date now: it is made and filled anew next time.
            texturesLost();
        }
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
    return true;
}

}  // namespace crescent::desktop
