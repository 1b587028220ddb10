// The one real-time pacing loop, on a host whose clock moves only when the loop sleeps. Most
// tests start the clock at once, as a host does when its first picture is on screen.
#include "backends/shared/real_time_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time_units.h"
#include "scripted_host.h"

namespace crescent::shared {
namespace {

constexpr std::int64_t ms = 1'000'000;

TEST(RealTimeClock, WorkAheadOfTheWallClockSleepsUntilItCatchesUp) {
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.firstPictureShown();
    clock.spend(10 * ms);
    EXPECT_EQ(host.time, 10 * ms);
    EXPECT_EQ(host.sleeps, (std::vector<std::int64_t>{10 * ms, 10 * ms, 10 * ms}));
    // Every wake keeps the host alive, the last one included.
    EXPECT_EQ(host.keepAlives, (std::vector<std::int64_t>{0, 4 * ms, 8 * ms, 10 * ms}));
}

TEST(RealTimeClock, WorkBehindTheWallClockGoesOnAtOnceButKeepsTheHostAlive) {
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.firstPictureShown();
    host.time = 50 * ms;
    clock.spend(1 * ms);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_EQ(host.keepAlives, (std::vector<std::int64_t>{50 * ms}));
}

TEST(RealTimeClock, AWaitForAPeriodEndsAtItsStartAndCountsIt) {
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.firstPictureShown();
    clock.sleepUntilPeriod(3);
    EXPECT_EQ(clock.nowPeriod(), 3);
    EXPECT_EQ(host.time, platform::startOfPeriod(3));
    // Kept alive after each sleep only: a wait is no pacing point of the show's work.
    EXPECT_EQ(host.keepAlives, (std::vector<std::int64_t>{4 * ms, platform::startOfPeriod(3)}));
}

TEST(RealTimeClock, AWaitForAPeriodAlreadyBegunNeitherSleepsNorKeepsAlive) {
    // Behind the wall clock, the show catches up through its tone waits in one burst.
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.firstPictureShown();
    host.time = 50 * ms;
    clock.sleepUntilPeriod(2);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_TRUE(host.keepAlives.empty());
    EXPECT_EQ(clock.nowPeriod(), 2);
}

TEST(RealTimeClock, AReportEndsEveryWaitHeldOrNot) {
    ScriptedHost host;
    RealTimeClock clock(host);
    clock.firstPictureShown();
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
    clock.firstPictureShown();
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
    clock.firstPictureShown();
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
    clock.firstPictureShown();
    clock.waitFor([&] { return host.time >= 500 * ms; });
    EXPECT_EQ(host.time, 500 * ms);
    // The show's time went on with the wall clock: the next work is paced from there.
    clock.spend(1 * ms);
    EXPECT_EQ(host.time, 501 * ms);
    EXPECT_EQ(host.sleeps.back(), 501 * ms);
}

TEST(RealTimeClock, BeforeTheFirstPictureNothingIsHeldBackOrLetGo) {
    // However long the host takes to make its picture, the show's time is not spent on it.
    ScriptedHost host;
    std::vector<std::string> lines;
    ShowRecord record([&](std::string_view line) { lines.emplace_back(line); });
    RealTimeClock clock(host);
    clock.recordTo(&record);
    host.time = 5'000 * ms;
    clock.spend(10 * ms);
    clock.sleepUntilPeriod(20);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_EQ(clock.showTime(), platform::startOfPeriod(20));
    EXPECT_TRUE(lines.empty());
}

TEST(RealTimeClock, TheShowWaitsForItsFirstPictureAndStartsWithIt) {
    ScriptedHost host;
    std::vector<std::string> lines;
    ShowRecord record([&](std::string_view line) { lines.emplace_back(line); });
    RealTimeClock clock(host);
    clock.recordTo(&record);
    clock.spend(3 * ms);
    clock.awaitFirstPicture();
    // The picture comes to the screen a second and a half later, on a loaded machine.
    host.onKeepAlive = [&](std::int64_t now) {
        if (now >= 1'500 * ms) clock.firstPictureShown();
    };
    clock.spend(7 * ms);
    EXPECT_EQ(host.time, 1'500 * ms);
    // The wall clock starts at the show's time: nothing of the wait is owed or let go.
    EXPECT_EQ(clock.wallTime(), 10 * ms);
    clock.spend(10 * ms);
    EXPECT_EQ(host.time, 1'510 * ms);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("shown ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" 10000000")) << lines[0];
    // Later, a show held up for a second lets go of what it may not keep, and says so: at
    // 21 ms of work and 1020 ms of wall time, it keeps a quarter of a second of arrears.
    host.time += 1'000 * ms;
    clock.spend(1 * ms);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "forgave 770000000 749000000");
}

}  // namespace
}  // namespace crescent::shared
