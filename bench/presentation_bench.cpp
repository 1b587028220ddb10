// Presentation: the 64,000-pixel frame through its palette into 32-bit colour. SDL2's own blit
// from an indexed surface with the same palette into an ARGB8888 surface is the reference.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/colour_widening.h"
#include "show_record.h"

#ifdef CRESCENT_BENCH_DESKTOP
#include "backends/desktop/window.h"
#include "backends/posix/wall_clock.h"
#endif

namespace crescent::bench {

namespace {

// The night sky, the picture that stays longest on the screen.
const OneRepetition::Picture& shownPicture() {
    return recordedShow().at(Checkpoint::sky);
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
// The desktop's presentation of one frame as a whole, by each way of scaling: the rows that
// changed found, converted, scaled and uploaded, and the window presented; on SDL's dummy video
// driver (and so SDL's software renderer) unless another is asked for. The frames are the fan's
// (about half the rows change from one to the next) or two pictures in turn (every row does);
// copying each into the array the window shows is part of the time.
using Frames = const std::vector<OneRepetition::Picture>& (*)();

void presentationWindow(benchmark::State& state, const char* scaling, Frames framesOf) {
    const std::vector<OneRepetition::Picture>& frames = framesOf();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("CRESCENT_SCALING", scaling, 1);
    posix::WallClock clock;
    desktop::Window window(clock);
    OneRepetition::Picture shown = frames.front();
    const bool opened = window.open();
    unsetenv("CRESCENT_SCALING");
    if (!opened) {
        state.SkipWithError(window.failure().c_str());
        return;
    }
    shared::PictureChanges changes;
    std::size_t next = 0;
    std::int64_t due = 0;
    for (auto _ : state) {
        shown = frames[next];
        next = (next + 1) % frames.size();
        due = window
                  .present(due,
                           {shown.pixels, shown.palette, changes.take(shown.pixels, shown.palette)})
                  .next;
    }
}

const std::vector<OneRepetition::Picture>& twoPictures() {
    static const std::vector<OneRepetition::Picture> pictures{
        recordedShow().at(Checkpoint::sky), recordedShow().at(Checkpoint::mirror1)};
    return pictures;
}

[[maybe_unused]] const bool windowCasesRegistered = [] {
    const std::pair<const char*, Frames> frameSets[] = {{"fan", fanFrames}, {"whole", twoPictures}};
    for (const auto& [framesName, frames] : frameSets) {
        for (const char* scaling : {"cpu", "gpu"}) {
            const std::string name =
                std::string("Presentation/window_") + scaling + "_scaling/" + framesName;
            benchmark::RegisterBenchmark(name.c_str(), presentationWindow, scaling, frames)
                ->Unit(benchmark::kMicrosecond)
                ->MeasureProcessCPUTime();
        }
    }
    return true;
}();
#endif

}  // namespace

BENCHMARK(presentationSdlBlit)->Name("Presentation/sdl_blit")->Unit(benchmark::kMicrosecond);

}  // namespace crescent::bench
