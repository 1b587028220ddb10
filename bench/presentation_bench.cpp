// Presentation: the 64,000-pixel frame through its palette into 32-bit colour. SDL2's own blit
// from an indexed surface with the same palette into an ARGB8888 surface is the reference.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/colour_widening.h"
#include "show_record.h"

#ifdef CRESCENT_BENCH_DESKTOP
#include "platform/desktop/wall_clock.h"
#include "platform/desktop/window.h"
#endif

namespace crescent::bench {

namespace {

// The night sky, the picture that stays longest on the screen.
const OneRepetition::Picture& shownPicture() {
    return recordedShow().at("sky");
}

void presentationSdlBlit(benchmark::State& state) {
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(
        0, platform::screenWidth, platform::screenHeight, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(
        0, platform::screenWidth, platform::screenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (indexed == nullptr || argb == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        const OneRepetition::Picture& picture = shownPicture();
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) {
            const platform::Rgb6& c = picture.palette[i];
            colours[i] = {platform::widenComponent(c.red), platform::widenComponent(c.green),
                          platform::widenComponent(c.blue), 255};
        }
        SDL_SetPaletteColors(indexed->format->palette, colours, 0, 256);
        for (int y = 0; y < platform::screenHeight; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(indexed->pixels) + y * indexed->pitch,
                        picture.pixels.data() + y * platform::screenWidth, platform::screenWidth);
        }
        for (auto _ : state) {
            SDL_BlitSurface(indexed, nullptr, argb, nullptr);
            benchmark::ClobberMemory();
        }
    }
    if (argb != nullptr) SDL_FreeSurface(argb);
    if (indexed != nullptr) SDL_FreeSurface(indexed);
}

// The desktop's own conversion of the frame, into a buffer laid out as SDL's surface is.
void presentationConversion(benchmark::State& state) {
    const OneRepetition::Picture& picture = shownPicture();
    std::vector<std::uint32_t> argb(platform::pixelCount);
    for (auto _ : state) {
        platform::convertToArgb(picture.pixels, picture.palette, argb.data(),
                                platform::screenWidth * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(presentationConversion)
    ->Name("Presentation/crescent_convert")
    ->Unit(benchmark::kMicrosecond);

#ifdef CRESCENT_BENCH_DESKTOP
// The desktop's presentation of one frame as a whole: the conversion through the palette into
// the picture texture, then the texture scaled into the window and presented, on SDL's dummy
// video driver unless another is asked for.
void presentationWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    desktop::WallClock clock;
    desktop::Window window(clock);
    const OneRepetition::Picture& picture = shownPicture();
    if (!window.open(picture.pixels, picture.palette)) {
        state.SkipWithError(window.failure().c_str());
        return;
    }
    for (auto _ : state) {
        window.invalidate();
        window.presentIfDue(std::numeric_limits<std::int64_t>::max());
    }
}
BENCHMARK(presentationWindow)->Name("Presentation/crescent_window")->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK(presentationSdlBlit)->Name("Presentation/sdl_blit")->Unit(benchmark::kMicrosecond);

}  // namespace crescent::bench
