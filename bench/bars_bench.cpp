// The opening's bars: 191 rows of 39 solid cells printed into the 40-column text window of the
// graphics screen, the last 168 of them scrolling the window, beside the floor of the same
// bytes moved and written by memmove and memset.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "graphics_machine.h"
#include "screen/modes.h"
#include "screen/text.h"
#include "show_record.h"

namespace crescent::bench {

namespace {

constexpr int barCount = 191;
constexpr int barCells = 39;
constexpr int cellSize = 8;
// The window's rows 1 to 24 cover pixel rows 0 to 191; a scroll moves rows 2 to 24 up by one.
constexpr int windowRows = 24;
constexpr std::size_t textRowBytes = cellSize * platform::screenWidth;
constexpr std::size_t scrolledBytes = (windowRows - 1) * textRowBytes;

const std::string bar(barCells, static_cast<char>(219));

void printBars(Screen& screen) {
    locate(screen, 1, 1);
    for (std::int16_t i = 1; i <= barCount; ++i) {
        setForeground(screen, i);
        printText(screen, bar);
    }
}

bool printsTheShowsBars() {
    static const bool same = [] {
        GraphicsMachine machine;
        clearScreen(machine.screen);
        printBars(machine.screen);
        return machine.screen.pixels == recordedShow().at(Checkpoint::bars).pixels;
    }();
    return same;
}

void barsCrescent(benchmark::State& state) {
    if (!printsTheShowsBars()) state.SkipWithError("the printed bars differ from the show's");
    GraphicsMachine machine;
    for (auto _ : state) {
        printBars(machine.screen);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * barCount * barCells);
}

// Each bar's 8 pixel rows of 312 bytes as memsets, and each scroll as one memmove of the 23
// text rows above the bottom one.
void barsFloor(benchmark::State& state) {
    platform::PixelBytes pixels{};
    // Handed to the library, so that the compiler keeps every write to it.
    benchmark::DoNotOptimize(pixels.data());
    constexpr std::size_t barBytes = barCells * cellSize;
    for (auto _ : state) {
        for (int i = 1; i <= barCount; ++i) {
            const int textRow = i < windowRows ? i : windowRows;
            std::uint8_t* top = pixels.data() + (textRow - 1) * textRowBytes;
            for (int y = 0; y < cellSize; ++y) {
                std::memset(top + y * platform::screenWidth, i, barBytes);
            }
            if (i >= windowRows) {
                std::memmove(pixels.data(), pixels.data() + textRowBytes, scrolledBytes);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * barCount * barCells);
}

}  // namespace

BENCHMARK(barsCrescent)->Name("Bars/crescent");
BENCHMARK(barsFloor)->Name("Bars/floor");

}  // namespace crescent::bench
