#include "devices/random_sequence.h"
#include "devices/rounding.h"
#include "screen/circle.h"
#include "screen/line.h"
#include "screen/modes.h"
#include "screen/palette.h"
#include "screen/pixels.h"
#include "show/busy_delay.h"
#include "show/check_keys.h"
#include "show/checkpoint.h"
#include "show/scenes.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

namespace {

constexpr Checkpoint pictureCheckpoints[] = {Checkpoint::mirror1, Checkpoint::mirror2,
                                             Checkpoint::mirror3};

// A product of the random single and a single constant, kept as a single.
float randomTimes(Machine& machine, float scale) {
    return storeSingle(static_cast<double>(nextRandom(machine.random)) * scale);
}

std::int16_t randomColour(Machine& machine) {
    return roundToInt(static_cast<double>(nextRandom(machine.random)) * 250.0f + 5.0f);
}

// The random values are drawn in a fixed order; any other order changes every picture.
void drawRandomLines(Machine& machine) {
    for (int i = 1; i <= 50; ++i) {
        const float x1 = randomTimes(machine, 160.0f);
        const float y1 = randomTimes(machine, 200.0f);
        const float x2 = randomTimes(machine, 160.0f);
        const float y2 = randomTimes(machine, 200.0f);
        const std::int16_t colour = randomColour(machine);
        drawLine(machine.screen, RealPoint{x1, y1}, RealPoint{x2, y2}, colour);
    }
}

void drawRandomCircles(Machine& machine) {
    for (int i = 1; i <= 25; ++i) {
        const float cx = randomTimes(machine, 160.0f);
        const float cy = randomTimes(machine, 200.0f);
        const float radius =
            storeSingle(static_cast<double>(nextRandom(machine.random)) * 40.0f + 10.0f);
        const std::int16_t colour = randomColour(machine);
        drawCircle(machine.screen, RealPoint{cx, cy}, radius, colour);
    }
}

// Copies the left half onto the right, mirrored, from the centre line outward. Returns false
// when a key cut the copy short.
bool mirrorLeftHalf(Machine& machine) {
    Screen& screen = machine.screen;
    for (std::int16_t x = 159; x >= 0; --x) {
        if (checkKeys(machine) == KeyCheck::skip) return false;
        for (std::int16_t y = 0; y <= 199; ++y) {
            setPixel(screen, Point{static_cast<std::int16_t>(319 - x), y},
                     pixelAt(screen, Point{x, y}));
        }
    }
    return true;
}

}  // namespace

void mirrorPictures(Machine& machine) {
    resetPalette(machine.screen);
    for (int pictureNo = 1; pictureNo <= 3; ++pictureNo) {
        clearScreen(machine.screen);
        drawRandomLines(machine);
        drawRandomCircles(machine);
        // A key during any copy drops the remaining pictures and goes on to the night sky.
        if (!mirrorLeftHalf(machine)) return;
        reachCheckpoint(machine, pictureCheckpoints[pictureNo - 1]);
        busyDelay(machine, 5000);
    }
}

}  // namespace crescent
