#include <array>
#include <string_view>

#include "devices/rounding.h"
#include "devices/wrapping_product.h"
#include "screen/line.h"
#include "screen/modes.h"
#include "screen/palette.h"
#include "screen/text.h"
#include "show/busy_delay.h"
#include "show/check_keys.h"
#include "show/checkpoint.h"
#include "show/scenes.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

namespace {
constexpr int barCount = 191;

// Each bar is 39 solid cells, which leaves the last 8 pixel columns of its row black.
constexpr auto barCells = [] {
    std::array<char, 39> cells{};
    cells.fill(static_cast<char>(219));
    return cells;
}();
}  // namespace

void opening(Machine& machine) {
    Screen& screen = machine.screen;
    // On every repetition after the first the graphics mode is already in force, so this
    // changes nothing and the night sky turns blue under the ramps being loaded.
    setScreenMode(screen, 13);
    for (std::int16_t i = 0; i <= 63; ++i) setPaletteEntry(screen, i, product32(i, 65536));
    locate(screen, 12, 10);
    setForeground(screen, 63);
    printText(screen, "ONE MOMENT PLEASE...");
    for (std::int16_t i = 64; i <= 127; ++i) setPaletteEntry(screen, i, (i - 64) + 4128768);
    for (std::int16_t i = 128; i <= 191; ++i) {
        setPaletteEntry(screen, i, roundToLong(floorOf(i - 128) * 256.0f + 4128831.0));
    }
    clearScreen(screen);

    // From the 24th bar on, each bar's own line end scrolls the band up the screen.
    const std::string_view bar(barCells.data(), barCells.size());
    bool skipped = false;
    for (std::int16_t i = 1; i <= barCount; ++i) {
        if (checkKeys(machine) == KeyCheck::skip) {
            skipped = true;
            break;
        }
        setForeground(screen, i);
        printText(screen, bar);
    }
    reachCheckpoint(machine, Checkpoint::bars);
    if (!skipped) busyDelay(machine, 2000);

    for (std::int16_t i = 0; i <= 191; ++i) drawLine(screen, Point{0, i}, Point{319, i}, i);
    reachCheckpoint(machine, Checkpoint::backdrop);
}

}  // namespace crescent
