// Where the picture is scaled: by the GPU, or on the CPU where the renderer rasterises in
// software anyway and every texel the GPU path touched would cost the CPU too.
#pragma once

#include <SDL.h>

#include <string_view>

namespace crescent::desktop {

enum class Scaling { onTheGpu, onTheCpu };

// The renderer for `window`, and the scaling that suits it.
struct RendererChoice {
    SDL_Renderer* renderer = nullptr;  // none when the window cannot be drawn in
    Scaling scaling = Scaling::onTheGpu;
};

// By what the renderer is: SDL's software renderer, or OpenGL by a rasteriser in software
// (Mesa's llvmpipe, say), gets the CPU's scaling, and for OpenGL in software SDL's software
// renderer in its place, which presents with no rasteriser at all; a GPU scales on its own.
// CRESCENT_SCALING=gpu or cpu in the environment overrides the choice.
RendererChoice chooseRenderer(SDL_Window* window);

// Whether an OpenGL renderer's name (GL_RENDERER) is that of a rasteriser in software.
bool namesSoftwareRasteriser(std::string_view glRenderer);

}  // namespace crescent::desktop
