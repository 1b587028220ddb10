// A hundred repetitions of the show on the headless platform, unpaced: the lasting state runs
// on exactly as the show's own figures predict, memory does not grow, and nothing is allocated
// while the show runs but the fills' span queues.
//
// The random state is checked without help from the show's code. The generator is restated
// here from its constants. Between the checkpoints the draws are counted in two kinds:
//   - fixed counts: a mirror picture draws 50 x 5 + 25 x 4 = 350 values, the chirps one per
//     group (20), the opening, fan and wipe none; so the state at each checkpoint must be the
//     previous one advanced exactly that many times;
//   - the night sky's count depends on its picture (a crater's darkening is drawn only on the
//     crescent, a star's brightness only on black sky): it lies between 1500 and 2250, and the
//     one count in that range that leads from the state before to the state after is the
//     count. Every sky is compared pixel for pixel with the one its rules draw.
// So every repetition r draws N_r = 3 x 350 + (1500 + craters + stars) + 20 values, and the
// state after it is the state before it advanced N_r times.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "backends/headless/headless_platform.h"
#include "failure/run_failure.h"
#include "program/start_program.h"
#include "screen/fill.h"
#include "show/machine.h"

// Every allocation made through operator new in this test program is counted while counting
// is on; each block carries its size in front, so the bytes still live are known at any time.
namespace {

struct AllocationCount {
    bool on = false;
    std::int64_t allocations = 0;
    std::int64_t liveBytes = 0;
    std::int64_t unexpectedSizes = 0;  // allocations of another size than `expectedSize`
    std::size_t expectedSize = 0;
};
AllocationCount counted;

constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    counted.liveBytes += static_cast<std::int64_t>(size);
    if (counted.on) {
        ++counted.allocations;
        if (size != counted.expectedSize) ++counted.unexpectedSizes;
    }
    return block + header;
}

void release(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - header;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    counted.liveBytes -= static_cast<std::int64_t>(size);
    std::free(block);
}

void* allocateOrThrow(std::size_t size) {
    void* pointer = allocate(size);
    if (pointer == nullptr) throw std::bad_alloc();
    return pointer;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    release(pointer);
}

namespace crescent {
namespace {

constexpr int repetitions = 100;

// The generator, restated from its constants.
std::uint32_t advance(std::uint32_t state, std::int64_t times = 1) {
    for (std::int64_t i = 0; i < times; ++i) state = (state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return state;
}

// The one count of draws, from 1500 (the sky's fixed positions) to 2250 (a darkening for every
// crater and a brightness for every star), that takes the state from `before` to `after`; -1
// when none does. The generator's period is 2^24, so within that range the count is unique.
std::int64_t drawsBetween(std::uint32_t before, std::uint32_t after) {
    std::uint32_t state = advance(before, 1500);
    for (std::int64_t k = 1500; k <= 2250; ++k) {
        if (state == after) return k;
        state = advance(state);
    }
    return -1;
}

// A 64-bit FNV-1a hash of a picture, to pin the show's exact pixels in a line.
// The night sky's steps after the moon, worked out on their own by the scene's rules from the
// moon's picture and the random state there (double intermediates, floors, ties to even):
// the craters, the smoothing pass, the stars. Leaves the sky in `picture`; returns how many
// values it drew.
std::int64_t drawSkyByItsRules(platform::PixelBytes& picture, std::uint32_t state) {
    std::int64_t draws = 0;
    const auto random = [&] {
        state = advance(state);
        ++draws;
        return static_cast<double>(state) / 16777216.0;
    };
    const auto nearest = [](double value) { return static_cast<int>(std::nearbyint(value)); };
    const auto at = [&](int x, int y) -> std::uint8_t& { return picture[y * 320 + x]; };
    for (int i = 1; i <= 600; ++i) {
        const int x = nearest(std::floor(random() * 90 + 190));
        const int y = nearest(std::floor(random() * 110));
        if (at(x, y) == 63) at(x, y) = std::uint8_t(nearest(63 - std::floor(random() * 10 + 15)));
    }
    for (int x = 185; x <= 279; ++x) {
        for (int y = 1; y <= 120; ++y) {
            const int sum = at(x, y - 1) + at(x, y) + at(x + 1, y) + at(x - 1, y) + at(x, y + 1);
            const int mean = nearest(sum / 5.0);
            if (mean > 0) at(x, y) = std::uint8_t(mean);
        }
    }
    for (int i = 1; i <= 150; ++i) {
        const int x = nearest(std::floor(random() * 320));
        const int y = nearest(std::floor(random() * 200));
        if (at(x, y) == 0) at(x, y) = std::uint8_t(nearest(random() * 63));
    }
    return draws;
}

// Where a drawn picture differs from the expected one: how many pixels, and the first of them.
struct PictureDifference {
    int pixels = 0;
    int first = -1;  // index of the first differing pixel
    int expected = 0;
    int drawn = 0;
};

PictureDifference differenceOf(const platform::PixelBytes& expected,
                               const platform::PixelBytes& drawn) {
    PictureDifference difference;
    for (int i = 0; i < pixelCount; ++i) {
        if (expected[i] == drawn[i]) continue;
        if (difference.pixels++ == 0) {
            difference.first = i;
            difference.expected = expected[i];
            difference.drawn = drawn[i];
        }
    }
    return difference;
}

// Outside the smoothing window (x 185 to 279, y 1 to 120) the sky changes only black pixels of
// the moon's picture, its stars; returns how many, or -1 if any other pixel changed.
int starsOutsideTheWindow(const platform::PixelBytes& moon, const platform::PixelBytes& sky) {
    int stars = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const auto i = static_cast<std::size_t>(y * 320 + x);
            const bool smoothed = x >= 185 && x <= 279 && y >= 1 && y <= 120;
            if (smoothed || sky[i] == moon[i]) continue;
            if (moon[i] != 0 || sky[i] > 63) return -1;
            ++stars;
        }
    }
    return stars;
}

// What one repetition left, written down as it happens; nothing here allocates.
struct Repetition {
    std::int16_t fanBase = -1;
    // The state at each checkpoint matched the one before it advanced by the fixed count.
    bool wipeDrewNothing = false;
    std::array<bool, 3> pictureDrew350{};
    bool moonDrewNothing = false;
    std::int64_t skyDraws = -1;
    std::int64_t skyRuleDraws = -1;  // by drawSkyByItsRules
    PictureDifference skyFromItsRules;
    int skyStars = -1;
    bool chirpsDrew20 = false;
    std::int64_t drawn = 0;  // values drawn in this repetition, by the counts above
    std::uint32_t endState = 0;
    std::int64_t liveBytes = 0;
    std::int64_t allocations = 0;  // since the first checkpoint
};

// A speaker that keeps nothing: recording every change would itself make memory grow.
class CheckedSpeaker final : public platform::Speaker {
public:
    void change(const platform::SpeakerChange& change) override {
        if (change.period < lastPeriod) ++backwards;
        lastPeriod = change.period;
        ++changes;
    }
    std::int64_t lastPeriod = 0;
    std::int64_t backwards = 0;
    std::int64_t changes = 0;
};

class Soak final : public ShowObserver {
public:
    Soak() {
        const platform::Platform headless = headless_.platform();
        exitStatus_ =
            startProgram(platform::Platform{headless.display, headless.keyboard, headless.console,
                                            headless.clock, speaker_, headless.reporter},
                         this);
    }

    std::array<Repetition, repetitions> done{};
    int ended = 0;
    int exitStatus() const { return exitStatus_; }
    const CheckedSpeaker& speaker() const { return speaker_; }

private:
    void beforePoll(const Machine&, std::int64_t) override {}

    void reached(const Machine& machine, Checkpoint checkpoint) override {
        using enum Checkpoint;
        if (!counted.on) {
            counted.expectedSize = spanQueueCapacity * sizeof(FillSpan);
            counted.on = true;
        }
        Repetition& now = done[static_cast<std::size_t>(ended)];
        const std::uint32_t state = machine.random.value;
        if (checkpoint == fan) {
            now.fanBase = machine.show.fanBase;
        } else if (checkpoint == wipe) {
            now.wipeDrewNothing = state == last_;
        } else if (checkpoint >= mirror1 && checkpoint <= mirror3) {
            const auto picture =
                static_cast<std::size_t>(checkpoint) - static_cast<std::size_t>(mirror1);
            now.pictureDrew350[picture] = state == advance(last_, 350);
            now.drawn += 350;
        } else if (checkpoint == moon) {
            now.moonDrewNothing = state == last_;
            moon_ = machine.screen.pixels;
        } else if (checkpoint == sky) {
            now.skyDraws = drawsBetween(last_, state);
            ruledSky_ = moon_;
            now.skyRuleDraws = drawSkyByItsRules(ruledSky_, last_);
            now.skyFromItsRules = differenceOf(ruledSky_, machine.screen.pixels);
            now.skyStars = starsOutsideTheWindow(moon_, machine.screen.pixels);
            now.drawn += now.skyDraws;
        } else if (checkpoint == chirps) {
            now.chirpsDrew20 = state == advance(last_, 20);
            now.drawn += 20;
            now.endState = state;
            now.liveBytes = counted.liveBytes;
            now.allocations = counted.allocations;
            if (++ended == repetitions) {
                counted.on = false;
                endProgram();
            }
        }
        if (checkpoint >= wipe) last_ = state;
    }

    headless::HeadlessPlatform headless_;
    CheckedSpeaker speaker_;
    std::uint32_t last_ = RandomState::start;
    platform::PixelBytes moon_{};
    platform::PixelBytes ruledSky_{};
    int exitStatus_ = -1;
};

TEST(Soak, AHundredRepetitionsKeepTheirStateMemoryAndAllocations) {
    const auto soak = std::make_unique<Soak>();
    ASSERT_EQ(soak->ended, repetitions);
    EXPECT_EQ(soak->exitStatus(), 0);

    std::int16_t fanBase = 0;
    std::uint32_t state = RandomState::start;
    for (int r = 0; r < repetitions; ++r) {
        const Repetition& rep = soak->done[static_cast<std::size_t>(r)];
        // Each uninterrupted fan raises fanBase 296 times, wrapping from 191 to 0.
        fanBase = static_cast<std::int16_t>((fanBase + 296) % 191);
        EXPECT_EQ(rep.fanBase, fanBase) << "repetition " << r + 1;
        EXPECT_TRUE(rep.wipeDrewNothing) << "repetition " << r + 1;
        EXPECT_EQ(rep.pictureDrew350, (std::array<bool, 3>{true, true, true}))
            << "repetition " << r + 1;
        EXPECT_TRUE(rep.moonDrewNothing) << "repetition " << r + 1;
        // The sky draws its 1500 positions, then a value for each crater that lands on the
        // crescent and each star that lands on black sky; outside its smoothing window it
        // changes only black pixels, at most one per star.
        EXPECT_NE(rep.skyDraws, -1) << "repetition " << r + 1;
        // Pixel for pixel the sky its rules draw from the moon's picture.
        const PictureDifference& d = rep.skyFromItsRules;
        EXPECT_EQ(d.pixels, 0) << "repetition " << r + 1 << ": " << d.pixels
                               << " pixels differ from the sky's rules, the first at ("
                               << d.first % 320 << ", " << d.first / 320 << "): " << d.drawn
                               << " where the rules draw " << d.expected;
        EXPECT_EQ(rep.skyDraws, rep.skyRuleDraws) << "repetition " << r + 1;
        EXPECT_GE(rep.skyStars, 0) << "repetition " << r + 1;
        EXPECT_LE(rep.skyStars, 150) << "repetition " << r + 1;
        EXPECT_TRUE(rep.chirpsDrew20) << "repetition " << r + 1;
        state = advance(state, rep.drawn);
        EXPECT_EQ(rep.endState, state) << "repetition " << r + 1;
        // The heap holds as much at the end of every repetition as at the end of the first,
        // and the only allocations are the three fills' queues of each night sky.
        EXPECT_EQ(rep.liveBytes, soak->done[0].liveBytes) << "repetition " << r + 1;
        EXPECT_EQ(rep.allocations, 3 * (r + 1)) << "repetition " << r + 1;
    }
    EXPECT_EQ(soak->done[0].fanBase, 105);
    EXPECT_EQ(soak->done[1].fanBase, 19);
    // The first two night skies' draws and stars, as the show draws them (looked at in the
    // capture tool's r1-sky.png and r2-sky.png); their pixels are checked above.
    EXPECT_EQ(soak->done[0].skyDraws, 1729);
    EXPECT_EQ(soak->done[0].skyStars, 125);
    EXPECT_EQ(soak->done[1].skyDraws, 1722);
    EXPECT_EQ(soak->done[1].skyStars, 127);
    EXPECT_EQ(counted.unexpectedSizes, 0);
    EXPECT_EQ(soak->speaker().backwards, 0);
    EXPECT_GT(soak->speaker().changes, 0);
}

}  // namespace
}  // namespace crescent
