/*
 * Keeps a window-sized streaming texture up to date from the scaler and copies it to the renderer.
 * A missing texture or a changed window size leads to a full rewrite; otherwise only the band of
 * rows the scaler reports is written. Dropping the texture is therefore enough to have everything
 * drawn anew at the next call.
 */
#include "backends/desktop/cpu_scaled_presentation.h"

#include <algorithm>

namespace crescent::desktop {

CpuScaledPresentation::CpuScaledPresentation(SDL_Window* window, SDL_Renderer* renderer)
    : renderer_(renderer), format_(SDL_GetWindowPixelFormat(window)) {
    // Both hold 0xFFRRGGBB as the scaler writes it; any other format is converted in the copy.
    if (format_ != SDL_PIXELFORMAT_RGB888) format_ = SDL_PIXELFORMAT_ARGB8888;
}

void CpuScaledPresentation::texturesLost() {
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
}

bool CpuScaledPresentation::present(const platform::PixelBytes& pixels,
                                    const platform::PaletteColours& palette,
                                    const shared::ChangedRows& changed) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // SDL makes no texture with a side of zero.
    width = std::max(1, width);
    height = std::max(1, height);
    const bool whole =
        frame_ == nullptr || width != scaler_.windowWidth() || height != scaler_.windowHeight();
    if (whole) {
        texturesLost();
        frame_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (frame_ == nullptr) return false;
        SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
        scaler_.resize(width, height);
    }
    // Comes after any resize, so that the rows and the layout below fit the current window size.
    const RowSpan rows = scaler_.update(pixels, palette, changed);
    const PictureLayout& layout = scaler_.layout();
    const SDL_Rect window{0, 0, width, height};
    const SDL_Rect band{layout.x, rows.first, layout.width, rows.count()};
    void* texels = nullptr;
    int pitch = 0;
    if (whole || !rows.empty()) {
        // Locked texels are write-only and need not hold the old picture, so everything inside the
        // locked rectangle has to be written.
        if (SDL_LockTexture(frame_, whole ? &window : &band, &texels, &pitch) != 0) {
            // What it holds is out of date now: it is made and filled anew next time.
            texturesLost();
            return true;
        }
        auto* out = static_cast<std::uint32_t*>(texels);
        if (whole) {
            scaler_.writeWindow(out, pitch);
        } else {
            scaler_.writeRows(rows, out, pitch);
        }
        SDL_UnlockTexture(frame_);
    }
    // Needed even when no row changed: after a present the back buffer's contents are not to be
    // relied on.
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace crescent::desktop
