#include "devices/random_sequence.h"
#include "devices/rounding.h"
#include "devices/wrapping_product.h"
#include "screen/circle.h"
#include "screen/fill.h"
#include "screen/modes.h"
#include "screen/palette.h"
#include "screen/pixels.h"
#include "show/checkpoint.h"
#include "show/scenes.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

namespace {

double random(Machine& machine) {
    return nextRandom(machine.random);
}

// Disc A, then disc B painted over it, then A's outline in black and B's outside part filled
// black: what is left of A not covered by B is the bright crescent.
void drawMoon(Screen& screen) {
    drawCircle(screen, Point{230, 70}, 40.0f, 63);
    fillRegion(screen, Point{230, 70}, 63, 63);
    drawCircle(screen, Point{210, 60}, 40.0f, 9);
    fillRegion(screen, Point{210, 60}, 9, 9);
    drawCircle(screen, Point{230, 70}, 40.0f, 0);
    fillRegion(screen, Point{175, 45}, 0, 0);
}

// Only the crescent holds colour 63, so craters fall only there; the darkening is drawn from
// the sequence only for a position that lands on it.
void pitCraters(Machine& machine) {
    Screen& screen = machine.screen;
    for (int i = 1; i <= 600; ++i) {
        const std::int16_t x = roundToInt(floorOf(random(machine) * 90.0f + 190.0f));
        const std::int16_t y = roundToInt(floorOf(random(machine) * 110.0f));
        const Point p{x, y};
        if (pixelAt(screen, p) == 63) {
            setPixel(screen, p,
                     roundToInt(pixelAt(screen, p) - floorOf(random(machine) * 10.0f + 15.0f)));
        }
    }
}

// One pass of a five-point average, in place and column by column, so pixels above and to the
// left have already been smoothed. Entries 0..63 are one linear ramp, so averaging indices
// averages brightness; a mean that rounds to 0 is not written.
void smooth(Screen& screen) {
    for (std::int16_t x = 185; x <= 279; ++x) {
        for (std::int16_t y = 1; y <= 120; ++y) {
            std::int16_t sum = static_cast<std::int16_t>(
                pixelAt(screen, Point{x, static_cast<std::int16_t>(y - 1)}) +
                pixelAt(screen, Point{x, y}) +
                pixelAt(screen, Point{static_cast<std::int16_t>(x + 1), y}));
            sum = static_cast<std::int16_t>(
                sum + pixelAt(screen, Point{static_cast<std::int16_t>(x - 1), y}) +
                pixelAt(screen, Point{x, static_cast<std::int16_t>(y + 1)}));
            sum = roundToInt(sum / 5.0);
            if (sum > 0) setPixel(screen, Point{x, y}, sum);
        }
    }
}

// Stars only on black sky; their brightness is drawn only for a position that is black.
void scatterStars(Machine& machine) {
    Screen& screen = machine.screen;
    for (int i = 1; i <= 150; ++i) {
        const std::int16_t x = roundToInt(floorOf(random(machine) * 320.0f));
        const std::int16_t y = roundToInt(floorOf(random(machine) * 200.0f));
        const Point p{x, y};
        if (pixelAt(screen, p) == 0) setPixel(screen, p, roundToInt(random(machine) * 63.0f));
    }
}

}  // namespace

void nightSky(Machine& machine) {
    Screen& screen = machine.screen;
    clearScreen(screen);
    for (std::int32_t i = 0; i <= 63; ++i)
        setPaletteEntry(screen, static_cast<std::int16_t>(i),
                        product32(i, 65536) + product32(i, 256));
    drawMoon(screen);
    reachCheckpoint(machine, Checkpoint::moon);
    pitCraters(machine);
    smooth(screen);
    scatterStars(machine);
    reachCheckpoint(machine, Checkpoint::sky);
}

}  // namespace crescent
