// The fan: 29,970 lines from the apex (160, 50) to the row y = 150, drawn by our `drawLine`, by
// SDL2's software renderer on an 8-bit surface, and as plain memsets of as many bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "byte_runs.h"
#include "graphics_machine.h"
#include "platform/colour_widening.h"
#include "screen/line.h"
#include "show_record.h"

namespace crescent::bench {

namespace {

constexpr Point apex{160, 50};
constexpr int fanLineCount = 29970;

struct FanLine {
    Point end;
    std::int16_t colour;
};

// The lines and colours as the scene computes them on the show's first repetition, where
// `fanBase` starts at 0: each sweep after the first starts one colour higher.
const std::vector<FanLine>& fanLines() {
    static const std::vector<FanLine> lines = [] {
        std::vector<FanLine> result;
        std::int16_t fanBase = 0;
        std::int16_t fanX = 0;
        std::int16_t fanY = 100;
        for (int i = 1; i <= fanLineCount; ++i) {
            ++fanY;
            ++fanX;
            if (fanY == 201) {
                fanY = 100;
                fanX = 0;
                ++fanBase;
            }
            if (fanBase == 191) fanBase = 0;
            result.push_back({{fanY, 150}, static_cast<std::int16_t>(fanBase + fanX)});
        }
        return result;
    }();
    return lines;
}

// Our lines over the show's backdrop must leave the show's own fan.
bool drawsTheShowsFan() {
    static const bool same = [] {
        GraphicsMachine machine;
        machine.screen.pixels = recordedShow().at(Checkpoint::backdrop).pixels;
        for (const FanLine& line : fanLines())
            drawLine(machine.screen, apex, line.end, line.colour);
        return machine.screen.pixels == recordedShow().at(Checkpoint::fan).pixels;
    }();
    return same;
}

void fanCrescent(benchmark::State& state) {
    if (!drawsTheShowsFan()) state.SkipWithError("the replayed fan differs from the show's");
    GraphicsMachine machine;
    const std::vector<FanLine>& lines = fanLines();
    for (auto _ : state) {
        for (const FanLine& line : lines) drawLine(machine.screen, apex, line.end, line.colour);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fanLineCount);
}

// An 8-bit surface SDL's software renderer accepts: indexed with the fan's palette, or where
// that is refused, 3-3-2 true colour.
struct SdlCanvas {
    SdlCanvas() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, platform::screenWidth, platform::screenHeight,
                                                 8, SDL_PIXELFORMAT_INDEX8);
        if (surface != nullptr) {
            const platform::PaletteColours& fanPalette = recordedShow().at(Checkpoint::fan).palette;
            SDL_Color colours[256];
            for (int i = 0; i < 256; ++i) colours[i] = sdlColourOf(fanPalette[i]);
            SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
            renderer = SDL_CreateSoftwareRenderer(surface);
        }
        if (renderer == nullptr) {
            if (surface != nullptr) SDL_FreeSurface(surface);
            surface = SDL_CreateRGBSurfaceWithFormat(
                0, platform::screenWidth, platform::screenHeight, 8, SDL_PIXELFORMAT_RGB332);
            renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
            format = "RGB332, INDEX8 refused";
        }
    }
    ~SdlCanvas() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_FreeSurface(surface);
    }
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    static SDL_Color sdlColourOf(const platform::Rgb6& colour) {
        return {platform::widenComponent(colour.red), platform::widenComponent(colour.green),
                platform::widenComponent(colour.blue), 255};
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    const char* format = "INDEX8";
};

void fanSdlSoftware(benchmark::State& state) {
    SdlCanvas canvas;
    if (canvas.renderer == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // The renderer takes colours, not indices: each line asks for its palette entry's colour.
    const platform::PaletteColours& fanPalette = recordedShow().at(Checkpoint::fan).palette;
    std::vector<SDL_Color> colours;
    for (const FanLine& line : fanLines()) {
        colours.push_back(
            SdlCanvas::sdlColourOf(fanPalette[static_cast<std::uint8_t>(line.colour)]));
    }
    const std::vector<FanLine>& lines = fanLines();
    for (auto _ : state) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const SDL_Color c = colours[i];
            SDL_SetRenderDrawColor(canvas.renderer, c.r, c.g, c.b, c.a);
            SDL_RenderDrawLine(canvas.renderer, apex.x, apex.y, lines[i].end.x, lines[i].end.y);
        }
        SDL_RenderFlush(canvas.renderer);
        benchmark::ClobberMemory();
    }
    state.SetLabel(canvas.format);
    state.SetItemsProcessed(state.iterations() * fanLineCount);
}

// Each line's pixels as one memset of as many bytes: one per row of these steep lines.
void fanMemsetFloor(benchmark::State& state) {
    std::vector<ByteRun> runs;
    std::size_t row = 50;
    for (const FanLine& line : fanLines()) {
        const int pixels =
            std::max(std::abs(line.end.x - apex.x), std::abs(line.end.y - apex.y)) + 1;
        runs.push_back({row * platform::screenWidth + 100, static_cast<std::size_t>(pixels),
                        static_cast<std::uint8_t>(line.colour)});
        row = row == 150 ? 50 : row + 1;
    }
    platform::PixelBytes pixels{};
    // Handed to the library, so that the compiler keeps every write to it.
    benchmark::DoNotOptimize(pixels.data());
    for (auto _ : state) {
        writeRuns(pixels, runs);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(byteCount(runs));
    state.SetItemsProcessed(state.iterations() * fanLineCount);
}

// About the least any walk of these lines can do: one byte store per pixel, one per row, the
// column from a fixed-point slope with no decision per pixel (not our rule's exact pixels).
void fanStoreFloor(benchmark::State& state) {
    const std::vector<FanLine>& lines = fanLines();
    constexpr int rows = 101;
    platform::PixelBytes pixels{};
    // Handed to the library, so that the compiler keeps every write to it.
    benchmark::DoNotOptimize(pixels.data());
    std::uint8_t* const top = pixels.data() + apex.y * platform::screenWidth + apex.x;
    for (auto _ : state) {
        for (const FanLine& line : lines) {
            const auto index = static_cast<std::uint8_t>(line.colour);
            const std::int32_t slope = (line.end.x - apex.x) * 65536 / (rows - 1);
            std::int32_t column = 32768;
            for (int y = 0; y < rows; ++y) {
                top[y * platform::screenWidth + (column >> 16)] = index;
                column += slope;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fanLineCount);
}

}  // namespace

BENCHMARK(fanCrescent)->Name("Fan/crescent");
BENCHMARK(fanSdlSoftware)->Name("Fan/sdl_software");
BENCHMARK(fanMemsetFloor)->Name("Fan/memset_floor");
BENCHMARK(fanStoreFloor)->Name("Fan/store_floor");

}  // namespace crescent::bench
