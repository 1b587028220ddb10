// The show's time in a page: the page's clock, standing still while the page is hidden.
#include "backends/web/page_clock.h"

#include <gtest/gtest.h>

namespace crescent::web {
namespace {

TEST(PageClock, CountsFromItsStartInNanoseconds) {
    const PageClock clock(1000.0);
    EXPECT_EQ(clock.nanosecondsAt(1000.0), 0);
    EXPECT_EQ(clock.nanosecondsAt(1001.5), 1'500'000);
    // performance.now() has microsecond steps at best; they come through whole.
    EXPECT_EQ(clock.nanosecondsAt(1000.005), 5'000);
}

TEST(PageClock, StandsStillWhileHiddenAndGoesOnFromThereWhenShown) {
    PageClock clock(0.0);
    clock.hidden(100.0);
    EXPECT_TRUE(clock.isHidden());
    EXPECT_EQ(clock.nanosecondsAt(100.0), 100'000'000);
    EXPECT_EQ(clock.nanosecondsAt(60'000.0), 100'000'000);
    // Hidden twice in a row: the first moment counts.
    clock.hidden(70'000.0);
    clock.shown(100'100.0);
    EXPECT_FALSE(clock.isHidden());
    EXPECT_EQ(clock.nanosecondsAt(100'100.0), 100'000'000);
    EXPECT_EQ(clock.nanosecondsAt(100'150.0), 150'000'000);
    // Shown when not hidden changes nothing; a second hiding adds up with the first.
    clock.shown(100'200.0);
    clock.hidden(100'200.0);
    clock.shown(100'300.0);
    EXPECT_EQ(clock.nanosecondsAt(100'400.0), 300'000'000);
}

}  // namespace
}  // namespace crescent::web
