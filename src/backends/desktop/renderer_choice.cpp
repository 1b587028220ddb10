#include "backends/desktop/renderer_choice.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "backends/posix/library_chatter.h"

namespace crescent::desktop {

namespace {

enum class Request { byRenderer, gpu, cpu };

Request requestedScaling() {
    const char* asked = std::getenv("CRESCENT_SCALING");
    if (asked == nullptr || *asked == '\0') return Request::byRenderer;
    if (std::strcmp(asked, "gpu") == 0) return Request::gpu;
    if (std::strcmp(asked, "cpu") == 0) return Request::cpu;
    std::fprintf(stderr,
                 "crescent: CRESCENT_SCALING is gpu or cpu, not \"%s\"; "
                 "scaling as the renderer suits\n",
                 asked);
    return Request::byRenderer;
}

// The first renderer SDL offers (or the one SDL_RENDER_DRIVER names), with vertical sync where
// the display offers it, so that no frame is shown torn.
SDL_Renderer* createFirstRenderer(SDL_Window* window) {
    const posix::LibraryChatterMuted quiet;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

std::optional<int> softwareRendererIndex() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) {
            return i;
        }
    }
    return std::nullopt;
}

bool isSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// OpenGL's own name for what renders, read in the renderer's context (current once SDL has
// made the renderer); empty for renderers of other kinds.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0 ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return {};
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

bool namesSoftwareRasteriser(std::string_view glRenderer) {
    std::string name(glRenderer);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "software", "swiftshader"}) {
        if (name.find(software) != std::string::npos) return true;
    }
    return false;
}

RendererChoice chooseRenderer(SDL_Window* window) {
    const Request request = requestedScaling();
    SDL_Renderer* renderer = createFirstRenderer(window);
    if (renderer == nullptr) return {};
    if (request == Request::gpu) return {renderer, Scaling::onTheGpu};
    if (isSoftwareRenderer(renderer)) return {renderer, Scaling::onTheCpu};
    if (!namesSoftwareRasteriser(glRendererName(renderer))) {
        return {renderer, request == Request::cpu ? Scaling::onTheCpu : Scaling::onTheGpu};
    }
    // OpenGL in software: SDL's software renderer copies the finished picture straight into
    // the window, where OpenGL would rasterise it again, texel by texel, on every core. The
    // window's own pixels are then the window system's shared memory, not (as SDL would make
    // them by default) a texture of that same OpenGL.
    if (const std::optional<int> software = softwareRendererIndex()) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        {
            const posix::LibraryChatterMuted quiet;
            renderer = SDL_CreateRenderer(window, *software, 0);
        }
        if (renderer == nullptr) renderer = createFirstRenderer(window);
    }
    return {renderer, Scaling::onTheCpu};
}

}  // namespace crescent::desktop
