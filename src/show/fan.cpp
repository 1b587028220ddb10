#include "screen/line.h"
#include "screen/palette.h"
#include "show/busy_delay.h"
#include "show/check_keys.h"
#include "show/checkpoint.h"
#include "show/scenes.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

namespace {
constexpr int fanLines = 29970;
constexpr Point apex{160, 50};
}  // namespace

void fanAndWipe(Machine& machine) {
    Screen& screen = machine.screen;
    std::int16_t& fanBase = machine.show.fanBase;
    for (std::int16_t i = 192; i <= 255; ++i) setPaletteEntry(screen, i, i - 192);

    std::int16_t fanX = 0;
    std::int16_t fanY = 100;
    for (int i = 1; i <= fanLines; ++i) {
        ++fanY;
        ++fanX;
        if (checkKeys(machine) == KeyCheck::skip) break;
        // Each sweep after the first starts one colour higher, so the fan drifts through the
        // palette; colours past 255 reach the screen as their low 8 bits.
        if (fanY == 201) {
            fanY = 100;
            fanX = 0;
            ++fanBase;
        }
        if (fanBase == 191) fanBase = 0;
        drawLine(screen, apex, Point{fanY, 150}, static_cast<std::int16_t>(fanBase + fanX));
    }
    reachCheckpoint(machine, Checkpoint::fan);

    // The wipe has no key check: once begun it always runs to its end.
    for (std::int16_t i = 0; i <= 160; ++i) {
        drawBox(screen,
                Point{static_cast<std::int16_t>(160 - i), static_cast<std::int16_t>(100 - i)},
                Point{static_cast<std::int16_t>(i + 160), static_cast<std::int16_t>(i + 100)}, 0);
        busyDelay(machine, 50);
    }
    reachCheckpoint(machine, Checkpoint::wipe);
}

}  // namespace crescent
