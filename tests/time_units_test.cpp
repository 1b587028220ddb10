// The units of time and their conversions, exact however long the run, and the show's time
// held against the wall clock.
#include "platform/time_units.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "backends/shared/show_pace.h"

namespace crescent::platform {

using shared::ShowPace;
namespace {

// An engine period is 2048 counts of the 1193180 Hz timer clock: 1716421.66 ns.
TEST(WallTime, FirstPeriodsBeginOnTheirNanosecond) {
    EXPECT_EQ(startOfPeriod(0), 0);
    EXPECT_EQ(startOfPeriod(1), 1'716'422);
    EXPECT_EQ(periodAt(1'716'421), 0);
    EXPECT_EQ(periodAt(1'716'422), 1);
}

// 582.6 periods a second: one cricket pass of 916 periods lasts 1.572 s.
TEST(WallTime, CricketPassLasts1572Milliseconds) {
    const std::int64_t pass = startOfPeriod(916);
    EXPECT_GE(pass, 1'572'000'000);
    EXPECT_LT(pass, 1'573'000'000);
}

class PeriodBoundary : public ::testing::TestWithParam<std::int64_t> {};

// Every period begins at the first nanosecond the clock counts it, however long the run:
// a year of periods and far beyond, where a plain product would overflow 64 bits.
TEST_P(PeriodBoundary, IsTheFirstNanosecondOfThePeriod) {
    const std::int64_t period = GetParam();
    const std::int64_t start = startOfPeriod(period);
    EXPECT_EQ(periodAt(start), period);
    EXPECT_EQ(periodAt(start - 1), period - 1);
    EXPECT_GT(start, startOfPeriod(period - 1));
}

INSTANTIATE_TEST_SUITE_P(Periods, PeriodBoundary,
                         ::testing::Values(1, 2, 916, 59'659, 59'660, 4'503'599'627, 18'371'951'616,
                                           1'000'000'000'000));

TEST(WallTime, SamplesOfAStream) {
    EXPECT_EQ(sampleAt(0, 48000), 0);
    EXPECT_EQ(sampleAt(20'833, 48000), 0);
    EXPECT_EQ(sampleAt(20'834, 48000), 1);
    EXPECT_EQ(sampleAt(1'000'000'000, 48000), 48000);
    // Ten years in: still exact.
    EXPECT_EQ(sampleAt(315'360'000'000'000'000, 48000), 15'137'280'000'000);
}

TEST(TimerTime, SamplesAndFramesFollowTheVirtualClock) {
    constexpr std::int64_t second = timerUnitsPerSecond;
    const struct {
        std::int64_t units, samples, frames;
    } cases[] = {
        {0, 0, 1},
        {1, 1, 1},
        // 1/70 s lies between these two (685.7 samples in).
        {second / 70, 686, 1},
        {second / 70 + 1, 686, 2},
        {second - 1, 48000, 70},
        {second, 48000, 71},
        {second + 1, 48001, 71},
        {3600 * second, 3600 * 48000, 3600 * 70 + 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(samplesBefore(c.units, 48000), c.samples) << c.units;
        EXPECT_EQ(framesBy(c.units, 70), c.frames) << c.units;
    }
}

// Period p begins at sample ceil(p x 2048 x rate / 1193180): at 48 kHz, 82.386 samples a period.
TEST(TimerTime, EnginePeriodsBeginOnTheirSample) {
    const struct {
        std::int64_t period, rate, sample;
    } cases[] = {
        {0, 48000, 0},
        {1, 48000, 83},
        {916, 48000, 75468},  // one cricket pass: 75,467.6 samples
        {59'659, 48000, 4'915'200},
        {59'659, 44100, 4'515'840},
        // A century of periods: still exact.
        {1'837'195'161'600, 48000, 151'363'275'587'864},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstSampleOfPeriod(c.period, c.rate), c.sample) << c.period << " at " << c.rate;
    }
}

TEST(ShowPace, HoldsTheShowBackWhileItIsAhead) {
    ShowPace pace;
    EXPECT_EQ(pace.spend(10'000'000, 0), 10'000'000);
    EXPECT_EQ(pace.spend(5'000'000, 2'000'000), 15'000'000);
}

TEST(ShowPace, KeepsOnlyALittleOfTheArrears) {
    ShowPace pace;
    pace.spend(1'000'000, 0);
    // A second behind: the show may hurry through no more than the debt limit's worth.
    EXPECT_EQ(pace.spend(1'000'000, 1'000'000'000), 1'000'000'000 - ShowPace::debtLimit);
    EXPECT_EQ(pace.spend(1'000'000, 1'000'000'000),
              1'000'000'000 - ShowPace::debtLimit + 1'000'000);
}

TEST(ShowPace, AWaitForAPeriodEndsExactlyAtItsStart) {
    ShowPace pace;
    EXPECT_EQ(pace.reach(1'716'422, 0), 1'716'422);
    EXPECT_EQ(pace.time(), 1'716'422);
    // The wake came 4 ms late: the show's time is still the period's start, so what it does on
    // waking happens then, and the next period is waited for from there.
    EXPECT_EQ(pace.reach(1'716'422, 5'716'422), 1'716'422);
    EXPECT_EQ(pace.reach(3'432'844, 5'716'422), 3'432'844);
    // A wait for a time already passed changes nothing; one far behind keeps the debt limit.
    EXPECT_EQ(pace.reach(0, 5'716'422), 3'432'844);
    EXPECT_EQ(pace.reach(3'432'845, 1'000'000'000), 1'000'000'000 - ShowPace::debtLimit);
}

TEST(ShowPace, AWaitTakesItsTimeOnTheWallClock) {
    ShowPace pace;
    pace.waited(500'000'000);
    EXPECT_EQ(pace.spend(1'000'000, 500'000'000), 501'000'000);
    // A wait that ended before the show's time changes nothing.
    pace.waited(100'000'000);
    EXPECT_EQ(pace.spend(0, 500'000'000), 501'000'000);
}

}  // namespace
}  // namespace crescent::platform
