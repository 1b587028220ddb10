// The one real-time pacing loop, on a host whose clock moves only when the loop sleeps.
#include "backends/shared/real_time_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/time_units.h"
#include "scripted_host.h"

namespace crescent::shared {
namespace {

constexpr std::int64_t ms = 1'000'000;

TEST(RealTimeClock, WorkAheadOfTheWallClockSleepsUntilItCatchesUp) {
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.spend(10 * ms);
    EXPECT_EQ(host.time, 10 * ms);
    EXPECT_EQ(host.sleeps, (std::vector<std::int64_t>{10 * ms, 10 * ms, 10 * ms}));
    // Every wake keeps the host alive, the last one included.
    EXPECT_EQ(host.keepAlives, (std::vector<std::int64_t>{0, 4 * ms, 8 * ms, 10 * ms}));
}

TEST(RealTimeClock, WorkBehindTheWallClockGoesOnAtOnceButKeepsTheHostAlive) {
    ScriptedHost host;
    host.time = 50 * ms;
    RealTimeClock clock(host);
    clock.spend(1 * ms);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_EQ(host.keepAlives, (std::vector<std::int64_t>{50 * ms}));
}

TEST(RealTimeClock, AWaitForAPeriodEndsAtItsStartAndCountsIt) {
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.sleepUntilPeriod(3);
    EXPECT_EQ(clock.nowPeriod(), 3);
    EXPECT_EQ(host.time, platform::startOfPeriod(3));
    // Kept alive after each sleep only: a wait is no pacing point of the show's work.
    EXPECT_EQ(host.keepAlives, (std::vector<std::int64_t>{4 * ms, platform::startOfPeriod(3)}));
}

TEST(RealTimeClock, AWaitForAPeriodAlreadyBegunNeitherSleepsNorKeepsAlive) {
    // Behind the wall clock, the show catches up through its tone waits in one burst.
    ScriptedHost host;
    host.time = 50 * ms;
    RealTimeClock clock(host);
    clock.sleepUntilPeriod(2);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_TRUE(host.keepAlives.empty());
    EXPECT_EQ(clock.nowPeriod(), 2);
}

TEST(RealTimeClock, AReportEndsEveryWaitHeldOrNot) {
    ScriptedHost host;
    RealTimeClock clock(host);
    host.report = true;
    clock.spend(100 * ms);
    EXPECT_EQ(host.time, 0);
    clock.hold(HoldReason::paused);
    clock.waitFor([] { return false; });
    EXPECT_EQ(host.time, 0);
}

TEST(RealTimeClock, AHoldStopsTheShowAndNothingIsRushedAfter) {
    ScriptedHost host;
    RealTimeClock clock(host);
    host.onKeepAlive = [&](std::int64_t now) {
        if (now == 4 * ms) clock.hold(HoldReason::hidden);
        if (now >= 1'004 * ms) clock.release(HoldReason::hidden);
    };
    clock.spend(10 * ms);
    // Held at 4 ms for a second: the 6 ms still owed are slept after it, not skipped.
    EXPECT_EQ(host.time, 1'010 * ms);
    EXPECT_EQ(clock.wallTime(), 10 * ms);
    clock.spend(10 * ms);
    EXPECT_EQ(host.time, 1'020 * ms);
}

TEST(RealTimeClock, AHeldShowStaysHeldWhileAnyReasonIsOn) {
    ScriptedHost host;
    RealTimeClock clock(host);
    host.time = 100 * ms;
    clock.hold(HoldReason::hidden);
    clock.hold(HoldReason::paused);
    // A second hold of a reason already on changes nothing: the first moment counts.
    host.time = 150 * ms;
    clock.hold(HoldReason::hidden);
    host.time = 200 * ms;
    clock.release(HoldReason::hidden);
    EXPECT_TRUE(clock.isHeld());
    EXPECT_EQ(clock.wallTime(), 100 * ms);
    host.time = 300 * ms;
    clock.release(HoldReason::paused);
    EXPECT_FALSE(clock.isHeld());
    EXPECT_EQ(clock.wallTime(), 100 * ms);
    // Releasing what is not held changes nothing; a second hold adds up with the first.
    clock.release(HoldReason::paused);
    host.time = 400 * ms;
    clock.hold(HoldReason::paused);
    host.time = 450 * ms;
    clock.release(HoldReason::paused);
    EXPECT_EQ(clock.wallTime(), 200 * ms);
}

TEST(RealTimeClock, AWaitForSomethingTakesItsTimeForTheShow) {
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.waitFor([&] { return host.time >= 500 * ms; });
    EXPECT_EQ(host.time, 500 * ms);
    // The show's time went on with the wall clock: the next work is paced from there.
    clock.spend(1 * ms);
    EXPECT_EQ(host.time, 501 * ms);
    EXPECT_EQ(host.sleeps.back(), 501 * ms);
}

}  // namespace
}  // namespace crescent::shared
