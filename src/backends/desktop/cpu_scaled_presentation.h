// The picture scaled on the CPU: only the window rows that the changed picture rows reach are
// scaled and uploaded into a texture the size of the window, which is then copied 1:1.
#pragma once

#include <SDL.h>

#include "backends/desktop/presentation.h"
#include "backends/desktop/sharp_scaler.h"

namespace crescent::desktop {

class CpuScaledPresentation final : public Presentation {
public:
    CpuScaledPresentation(SDL_Window* window, SDL_Renderer* renderer);
    ~CpuScaledPresentation() override { texturesLost(); }
    CpuScaledPresentation(const CpuScaledPresentation&) = delete;
    CpuScaledPresentation& operator=(const CpuScaledPresentation&) = delete;

    bool present(const platform::PixelBytes& pixels, const platform::PaletteColours& palette,
                 const shared::ChangedRows& changed) override;
    void texturesLost() override;

private:
    SDL_Renderer* renderer_;
    Uint32 format_;  // the window's own 32-bit format where it has one: the copy is then plain
    SDL_Texture* frame_ = nullptr;  // the whole window: the picture and its black bars
    SharpScaler scaler_;
};

}  // namespace crescent::desktop
