// The picture scaled by the GPU: the changed rows uploaded into a 320x200 texture, which the
// GPU scales sharply into the window (see PictureLayout).
#pragma once

#include <SDL.h>

#include "backends/desktop/presentation.h"

namespace crescent::desktop {

class GpuScaledPresentation final : public Presentation {
public:
    explicit GpuScaledPresentation(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~GpuScaledPresentation() override { texturesLost(); }
    GpuScaledPresentation(const GpuScaledPresentation&) = delete;
    GpuScaledPresentation& operator=(const GpuScaledPresentation&) = delete;

    bool present(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                 const shared::ChangedRows& changed) override;
    void texturesLost() override;

private:
    void refreshLayout();

    SDL_Renderer* renderer_;
    SDL_Texture* picture_ = nullptr;  // 320x200, scaled nearest neighbour
    SDL_Texture* scaled_ = nullptr;   // whole multiples of 320x200, scaled linearly
    int scaledWidth_ = 0;
    int scaledHeight_ = 0;
    SDL_Rect placement_{};  // the 4:3 rectangle the picture fills, centred in the window
};

}  // namespace crescent::desktop
