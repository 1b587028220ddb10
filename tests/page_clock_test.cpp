// The page's clock, counted in nanoseconds from the show's start.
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

}  // namespace
}  // namespace crescent::web
