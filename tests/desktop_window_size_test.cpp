// The size the window opens at, for the space a screen leaves it.
#include <gtest/gtest.h>

#include "backends/desktop/window_size.h"

namespace crescent::testing {
namespace {

using desktop::startingWindowSize;
using desktop::WindowSize;

struct SizeCase {
    int width;  // the usable area less the window's frame
    int height;
    WindowSize expected;
};

class StartingWindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StartingWindowSize, FitsTheSpaceAt4To3) {
    EXPECT_EQ(startingWindowSize(GetParam().width, GetParam().height), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StartingWindowSize,
    ::testing::Values(
        // Room for three times 320x240, exactly or more.
        SizeCase{960, 720, {960, 720}}, SizeCase{1918, 1050, {960, 720}},
        // 1280x720 less a frame of 1 + 1 pixels across and 20 + 5 down: 231 steps of 4x3.
        SizeCase{1278, 695, {924, 693}},
        // Narrow rather than low: the width decides.
        SizeCase{900, 1000, {900, 675}}, SizeCase{958, 720, {956, 717}},
        // The least it opens at, even where that does not fit.
        SizeCase{320, 240, {320, 240}}, SizeCase{300, 700, {320, 240}},
        SizeCase{0, 0, {320, 240}}));

}  // namespace
}  // namespace crescent::testing
