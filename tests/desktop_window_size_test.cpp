// The size the window opens at, for the space a screen leaves it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "backends/desktop/window_size.h"

// How GoogleTest shows a window's size, in a failure.
namespace crescent::desktop {
void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}
}  // namespace crescent::desktop

namespace crescent::testing {
namespace {

using desktop::ScreenRoom;
using desktop::startingWindowSize;
using desktop::WindowSize;

struct SizeCase {
    ScreenRoom room;
    WindowSize expected;
};

// A row's name: the usable area, and the frame when there is one ("1920x1080Frame2x25").
std::string nameOf(const ScreenRoom& room) {
    std::string name = std::to_string(room.usableWidth) + "x" + std::to_string(room.usableHeight);
    if (room.frameWidth != 0 || room.frameHeight != 0) {
        name += "Frame" + std::to_string(room.frameWidth) + "x" + std::to_string(room.frameHeight);
    }
    return name;
}

void PrintTo(const SizeCase& row, std::ostream* out) {
    *out << nameOf(row.room) << " opens at ";
    PrintTo(row.expected, out);
}

class StartingWindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StartingWindowSize, IsAWholeMultipleOrFitsTheSpaceAt4To3) {
    EXPECT_EQ(startingWindowSize(GetParam().room), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StartingWindowSize,
    ::testing::Values(
        // The largest multiple of 320x240 at most two thirds of the usable height: three times
        // on 1080 lines, four on 1440, six on 2160, with or without a frame around it.
        SizeCase{{1920, 1080}, {960, 720}}, SizeCase{{1920, 1080, 2, 25}, {960, 720}},
        SizeCase{{2560, 1440, 2, 25}, {1280, 960}}, SizeCase{{3840, 2160}, {1920, 1440}},
        SizeCase{{3840, 2160, 2, 25}, {1920, 1440}},
        // Just short of the next multiple: 1439 lines leave 959, three times.
        SizeCase{{2560, 1439}, {960, 720}},
        // A panel takes its share first: 2160 less 48 leaves 2112 lines, of which two thirds
        // (1408) hold five times 240 but not six.
        SizeCase{{3840, 2112}, {1600, 1200}},
        // Never less than three times where it fits, however low two thirds would be.
        SizeCase{{960, 720}, {960, 720}}, SizeCase{{1918, 1050}, {960, 720}},
        // A multiple and its frame that do not fit: the largest 4:3 size that does. 1280x720
        // less a frame of 1 + 1 pixels across and 20 + 5 down: 231 steps of 4x3; 800x600: 191.
        SizeCase{{1280, 720, 2, 25}, {924, 693}}, SizeCase{{800, 600, 2, 25}, {764, 573}},
        // A tall narrow screen: four times by its height, but the width decides.
        SizeCase{{1200, 1920, 2, 25}, {1196, 897}},
        // Narrow rather than low: the width decides.
        SizeCase{{900, 1000}, {900, 675}}, SizeCase{{958, 720}, {956, 717}},
        // The least it opens at, even where that does not fit.
        SizeCase{{320, 240}, {320, 240}}, SizeCase{{300, 700}, {320, 240}},
        SizeCase{{0, 0}, {320, 240}}),
    [](const auto& info) { return nameOf(info.param.room); });

}  // namespace
}  // namespace crescent::testing
