// The mirror pictures (50 random lines, 25 random circles, the 160-column copy through
// `pixelAt` and `setPixel`) and the moon (three circles and three fills), each beside the floor
// of the bytes it touches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "byte_runs.h"
#include "devices/random_sequence.h"
#include "devices/rounding.h"
#include "graphics_machine.h"
#include "screen/circle.h"
#include "screen/fill.h"
#include "screen/line.h"
#include "screen/modes.h"
#include "screen/pixels.h"
#include "show/check_keys.h"
#include "show_record.h"

namespace crescent::bench {

namespace {

using platform::PixelBytes;

struct LineCall {
    RealPoint p;
    RealPoint q;
    std::int16_t colour;
};

struct CircleCall {
    RealPoint centre;
    float radius;
    std::int16_t colour;
};

struct PictureCalls {
    std::vector<LineCall> lines;
    std::vector<CircleCall> circles;
};

float randomTimes(RandomState& random, float scale) {
    return storeSingle(static_cast<double>(nextRandom(random)) * scale);
}

std::int16_t randomColour(RandomState& random) {
    return roundToInt(static_cast<double>(nextRandom(random)) * 250.0f + 5.0f);
}

// The three pictures' lines and circles, taken from the random sequence in the scene's order.
// The opening and the fan draw no random numbers, so on the first repetition the sequence is
// still at its start here.
const std::array<PictureCalls, 3>& pictureCalls() {
    static const std::array<PictureCalls, 3> pictures = [] {
        std::array<PictureCalls, 3> result;
        RandomState random;
        for (PictureCalls& picture : result) {
            for (int i = 1; i <= 50; ++i) {
                const float x1 = randomTimes(random, 160.0f);
                const float y1 = randomTimes(random, 200.0f);
                const float x2 = randomTimes(random, 160.0f);
                const float y2 = randomTimes(random, 200.0f);
                picture.lines.push_back({{x1, y1}, {x2, y2}, randomColour(random)});
            }
            for (int i = 1; i <= 25; ++i) {
                const float cx = randomTimes(random, 160.0f);
                const float cy = randomTimes(random, 200.0f);
                const float radius =
                    storeSingle(static_cast<double>(nextRandom(random)) * 40.0f + 10.0f);
                picture.circles.push_back({{cx, cy}, radius, randomColour(random)});
            }
        }
        return result;
    }();
    return pictures;
}

// One picture as the scene makes it, key check before each column of the copy included.
void drawPicture(Machine& machine, const PictureCalls& calls) {
    Screen& screen = machine.screen;
    clearScreen(screen);
    for (const LineCall& line : calls.lines) drawLine(screen, line.p, line.q, line.colour);
    for (const CircleCall& circle : calls.circles) {
        drawCircle(screen, circle.centre, circle.radius, circle.colour);
    }
    for (std::int16_t x = 159; x >= 0; --x) {
        checkKeys(machine);
        for (std::int16_t y = 0; y <= 199; ++y) {
            setPixel(screen, Point{static_cast<std::int16_t>(319 - x), y},
                     pixelAt(screen, Point{x, y}));
        }
    }
}

Checkpoint mirrorCheckpoint(int pictureNo) {
    return static_cast<Checkpoint>(static_cast<int>(Checkpoint::mirror1) + pictureNo - 1);
}

bool drawsTheShowsPictures() {
    static const bool same = [] {
        GraphicsMachine machine;
        for (int k = 1; k <= 3; ++k) {
            drawPicture(machine.machine, pictureCalls()[k - 1]);
            if (machine.screen.pixels != recordedShow().at(mirrorCheckpoint(k)).pixels) {
                return false;
            }
        }
        return true;
    }();
    return same;
}

// The bytes one call sets, found by making it on a picture of another colour: as many bytes
// as one memset could write.
template <class Call>
ByteRun bytesSetBy(std::int16_t colour, Call call) {
    GraphicsMachine scratch;
    scratch.screen.pixels.fill(static_cast<std::uint8_t>(colour + 1));
    const PixelBytes before = scratch.screen.pixels;
    call(scratch.screen);
    return asOneRun(changedRuns(before, scratch.screen.pixels));
}

void mirrorPictureCrescent(benchmark::State& state) {
    if (!drawsTheShowsPictures())
        state.SkipWithError("the replayed pictures differ from the show's");
    const PictureCalls& calls = pictureCalls()[state.range(0) - 1];
    GraphicsMachine machine;
    for (auto _ : state) {
        drawPicture(machine.machine, calls);
        benchmark::ClobberMemory();
    }
}

// The clear as one memset, each line and circle as one memset of the bytes it sets, and the
// copy as each row's left half reversed into its right half.
void mirrorPictureFloor(benchmark::State& state) {
    const PictureCalls& calls = pictureCalls()[state.range(0) - 1];
    std::vector<ByteRun> runs{{0, platform::pixelCount, 0}};
    for (const LineCall& line : calls.lines) {
        runs.push_back(bytesSetBy(line.colour, [&line](Screen& screen) {
            drawLine(screen, line.p, line.q, line.colour);
        }));
    }
    for (const CircleCall& circle : calls.circles) {
        runs.push_back(bytesSetBy(circle.colour, [&circle](Screen& screen) {
            drawCircle(screen, circle.centre, circle.radius, circle.colour);
        }));
    }
    PixelBytes pixels{};
    // Handed to the library, so that the compiler keeps every write to it.
    benchmark::DoNotOptimize(pixels.data());
    constexpr int half = platform::screenWidth / 2;
    for (auto _ : state) {
        writeRuns(pixels, runs);
        for (std::uint8_t* row = pixels.data(); row != pixels.data() + pixels.size();
             row += platform::screenWidth) {
            std::reverse_copy(row, row + half, row + half);
        }
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(byteCount(runs) + platform::pixelCount);
}

// The moon of the night sky: disc A, disc B over it, A's outline in black and B's outside part
// filled black.
struct MoonStep {
    enum class Kind { circle, fill } kind;
    Point at;
    std::int16_t colour;
};
constexpr MoonStep moonSteps[] = {
    {MoonStep::Kind::circle, {230, 70}, 63}, {MoonStep::Kind::fill, {230, 70}, 63},
    {MoonStep::Kind::circle, {210, 60}, 9},  {MoonStep::Kind::fill, {210, 60}, 9},
    {MoonStep::Kind::circle, {230, 70}, 0},  {MoonStep::Kind::fill, {175, 45}, 0},
};
constexpr float moonRadius = 40.0f;

void makeMoonStep(Screen& screen, const MoonStep& step) {
    if (step.kind == MoonStep::Kind::circle) {
        drawCircle(screen, step.at, moonRadius, step.colour);
    } else {
        fillRegion(screen, step.at, step.colour, step.colour);
    }
}

void drawMoon(Screen& screen) {
    for (const MoonStep& step : moonSteps) makeMoonStep(screen, step);
}

bool drawsTheShowsMoon() {
    static const bool same = [] {
        GraphicsMachine machine;
        drawMoon(machine.screen);
        return machine.screen.pixels == recordedShow().at(Checkpoint::moon).pixels;
    }();
    return same;
}

// Each iteration needs a black screen to draw on; only the drawing is timed.
template <class Draw>
void timeOnBlackScreens(benchmark::State& state, PixelBytes& pixels, Draw draw) {
    for (auto _ : state) {
        pixels.fill(0);
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        draw();
        benchmark::ClobberMemory();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(taken.count());
    }
}

void moonCrescent(benchmark::State& state) {
    if (!drawsTheShowsMoon()) state.SkipWithError("the replayed moon differs from the show's");
    GraphicsMachine machine;
    timeOnBlackScreens(state, machine.screen.pixels, [&machine] { drawMoon(machine.screen); });
}

// Each circle as one memset of the bytes it sets; each fill as one memset per row of the
// area it paints, which no fewer memsets could write. Every pixel a circle or fill of the moon
// sets changes colour, so the changes between the steps are exactly the bytes they set.
void moonFloor(benchmark::State& state) {
    std::vector<ByteRun> runs;
    GraphicsMachine machine;
    for (const MoonStep& step : moonSteps) {
        const PixelBytes before = machine.screen.pixels;
        makeMoonStep(machine.screen, step);
        const std::vector<ByteRun> changed = changedRuns(before, machine.screen.pixels);
        if (step.kind == MoonStep::Kind::circle) {
            runs.push_back(asOneRun(changed));
        } else {
            runs.insert(runs.end(), changed.begin(), changed.end());
        }
    }
    PixelBytes pixels{};
    // Handed to the library, so that the compiler keeps every write to it.
    benchmark::DoNotOptimize(pixels.data());
    timeOnBlackScreens(state, pixels, [&pixels, &runs] { writeRuns(pixels, runs); });
    state.counters["bytes"] = static_cast<double>(byteCount(runs));
    state.counters["memsets"] = static_cast<double>(runs.size());
}

}  // namespace

BENCHMARK(mirrorPictureCrescent)->Name("MirrorPicture/crescent")->DenseRange(1, 3);
BENCHMARK(mirrorPictureFloor)->Name("MirrorPicture/floor")->DenseRange(1, 3);
BENCHMARK(moonCrescent)->Name("Moon/crescent")->UseManualTime();
BENCHMARK(moonFloor)->Name("Moon/floor")->UseManualTime();

}  // namespace crescent::bench
