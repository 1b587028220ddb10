// How the desktop window shows the picture: 6-bit intensities widened to 8 bits, the 4:3
// place and sharp scaling of the picture in windows of any size, the rows that changed, and
// which renderers get the CPU's scaling.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "backends/desktop/picture_layout.h"
#include "backends/desktop/renderer_choice.h"
#include "backends/desktop/sharp_scaler.h"
#include "backends/shared/picture_changes.h"
#include "capture/show_timetable.h"
#include "platform/colour_widening.h"
#include "show_frames.h"

namespace crescent::desktop {
namespace {

using namespace platform;

TEST(ColourConversion, WidensSixBitIntensitiesEvenly) {
    // (v * 255 + 31) / 63: 0 and 63 are the ends, every step in between a distinct level.
    EXPECT_EQ(widenComponent(0), 0);
    EXPECT_EQ(widenComponent(1), 4);
    EXPECT_EQ(widenComponent(21), 85);
    EXPECT_EQ(widenComponent(32), 130);
    EXPECT_EQ(widenComponent(42), 170);
    EXPECT_EQ(widenComponent(62), 251);
    EXPECT_EQ(widenComponent(63), 255);
    for (std::uint8_t v = 1; v <= 63; ++v) EXPECT_GT(widenComponent(v), widenComponent(v - 1));
}

TEST(ColourConversion, PacksAnOpaquePixel) {
    EXPECT_EQ(argbOf({63, 0, 0}), 0xFFFF0000u);
    EXPECT_EQ(argbOf({0, 42, 21}), 0xFF00AA55u);
    EXPECT_EQ(argbOf({0, 0, 0}), 0xFF000000u);
}

struct LayoutCase {
    const char* name;
    int windowWidth;
    int windowHeight;
    PictureLayout layout;
};

// Reports name the case rather than dump its bytes.
void PrintTo(const LayoutCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesThePictureAt4To3) {
    const PictureLayout seen = pictureLayout(GetParam().windowWidth, GetParam().windowHeight);
    const PictureLayout& wanted = GetParam().layout;
    EXPECT_EQ(seen.x, wanted.x);
    EXPECT_EQ(seen.y, wanted.y);
    EXPECT_EQ(seen.width, wanted.width);
    EXPECT_EQ(seen.height, wanted.height);
    EXPECT_EQ(seen.scaledWidth, wanted.scaledWidth);
    EXPECT_EQ(seen.scaledHeight, wanted.scaledHeight);
}

INSTANTIATE_TEST_SUITE_P(Windows, Layout,
                         ::testing::Values(
                             // The window as it opens: 3 x 320 across, 3.6 x 200 down, no bars.
                             LayoutCase{"opening", 960, 720, {0, 0, 960, 720, 960, 800}},
                             // A wide screen: bars left and right.
                             LayoutCase{"fullHd", 1920, 1080, {240, 0, 1440, 1080, 1600, 1200}},
                             // A tall window: bars above and below.
                             LayoutCase{"square", 800, 800, {0, 100, 800, 600, 960, 600}},
                             LayoutCase{"small", 320, 240, {0, 0, 320, 240, 320, 400}},
                             LayoutCase{"tiny", 100, 100, {0, 12, 100, 75, 320, 200}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture whose row y is all palette entry y: row y changes exactly when entry y does.
PixelBytes rowPerEntry() {
    PixelBytes pixels{};
    for (int y = 0; y < screenHeight; ++y) {
        std::fill_n(pixels.begin() + y * screenWidth, screenWidth, static_cast<std::uint8_t>(y));
    }
    return pixels;
}

TEST(PictureChanges, FindsTheRowsWhosePixelsOrColoursChanged) {
    PixelBytes pixels = rowPerEntry();
    PaletteColours palette{};
    shared::PictureChanges changes;
    EXPECT_TRUE(changes.take(pixels, palette).all()) << "the first picture is new everywhere";
    EXPECT_TRUE(changes.take(pixels, palette).none());
    pixels[7 * screenWidth + 319] = 3;
    palette[150] = {1, 0, 0};
    palette[250] = {0, 0, 1};  // used by no pixel
    shared::ChangedRows wanted;
    wanted[7] = wanted[150] = true;
    EXPECT_EQ(changes.take(pixels, palette), wanted);
    // Row 3 now holds the pixel of entry 3 that moved to row 7, so both show entry 3.
    palette[3] = {0, 9, 0};
    wanted.reset();
    wanted[3] = wanted[7] = true;
    EXPECT_EQ(changes.take(pixels, palette), wanted);
    changes.forget();
    EXPECT_TRUE(changes.take(pixels, palette).all());
}

using Tap = SharpScaler::Tap;

void expectTap(const Tap& seen, const Tap& wanted, int at) {
    EXPECT_EQ(seen.first, wanted.first) << "at " << at;
    EXPECT_EQ(seen.second, wanted.second) << "at " << at;
    EXPECT_EQ(seen.weight, wanted.weight) << "at " << at;
}

TEST(SharpScaling, SamplesAsALinearFilterAfterWholeRepeats) {
    // 960 x 720: across, 320 repeated 3 times is the place's width, so nothing blends.
    const std::vector<Tap> across = linearTaps(320, 960, 960);
    for (int x = 0; x < 960; ++x) expectTap(across[x], {x / 3, x / 3, 0}, x);
    // Down, 200 rows repeated 4 times (800) shrink to 720: output row y samples at
    // (y + 0.5) x 800 / 720 - 0.5. Row 3 falls between repeats 3 and 4 (picture rows 0 and
    // 1), 0.389 of the way (100 / 256); row 7 between 7 and 8 (rows 1 and 2), 0.833 (213 / 256).
    const std::vector<Tap> down = linearTaps(200, 800, 720);
    expectTap(down[0], {0, 0, 0}, 0);
    expectTap(down[2], {0, 0, 0}, 2);
    expectTap(down[3], {0, 1, 100}, 3);
    expectTap(down[4], {1, 1, 0}, 4);
    expectTap(down[7], {1, 2, 213}, 7);
    expectTap(down[719], {199, 199, 0}, 719);
    // A window smaller than the picture: no repeats, 3.2 picture pixels a screen pixel, the
    // first sampled at 1.1.
    expectTap(linearTaps(320, 320, 100)[0], {1, 2, 26}, 0);
}

// Black and white stripes a picture pixel wide: entry 0 in even rows (or columns), entry 1,
// white, in odd ones; scaled whole into a window of `width` x `height`, row after row.
std::vector<std::uint32_t> scaledStripes(bool acrossRows, int width, int height) {
    PixelBytes pixels{};
    for (int i = 0; i < pixelCount; ++i) {
        pixels[i] = static_cast<std::uint8_t>((acrossRows ? i / screenWidth : i) % 2);
    }
    PaletteColours palette{};
    palette[1] = {63, 63, 63};
    SharpScaler scaler;
    scaler.resize(width, height);
    EXPECT_EQ(scaler.update(pixels, palette, shared::ChangedRows()).count(),
              scaler.layout().height);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height, 0x12345678u);
    scaler.writeWindow(window.data(), width * 4);
    return window;
}

constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;

TEST(SharpScaling, WritesThePictureInItsPlaceAndBlackBars) {
    // 1200 x 600 puts the picture 800 x 600 at x = 200, with bars left and right.
    const std::vector<std::uint32_t> window = scaledStripes(false, 1200, 600);
    const auto at = [&](int x, int y) { return window[static_cast<std::size_t>(y) * 1200 + x]; };
    for (const int y : {0, 299, 599}) {
        for (const int x : {0, 199, 1000, 1199}) EXPECT_EQ(at(x, y), black) << x << ", " << y;
        // Across, 320 repeated 3 times (960) shrink to 800: place column x samples repeat
        // (x + 0.5) x 1.2 - 0.5. Columns 0 and 1 are picture column 0; column 2 falls halfway
        // between picture columns 0 and 1 (128 / 256: (255 x 128 + 128) / 256 = 128); column 3
        // is picture column 1.
        EXPECT_EQ(at(200, y), black);
        EXPECT_EQ(at(201, y), black);
        EXPECT_EQ(at(202, y), 0xFF808080u);
        EXPECT_EQ(at(203, y), white);
        // The last place column is picture column 319, white.
        EXPECT_EQ(at(999, y), white);
    }
}

TEST(SharpScaling, BlendsTheRowsWhereTwoMeet) {
    // 960 x 720 (no bars), rows alternately black and white: output row 3 is 100 / 256 of
    // white, (255 x 100 + 128) / 256 = 100 in each channel.
    const std::vector<std::uint32_t> window = scaledStripes(true, 960, 720);
    for (const int x : {0, 500, 959}) {
        EXPECT_EQ(window[2 * 960 + x], black);
        EXPECT_EQ(window[3 * 960 + x], 0xFF646464u);
        EXPECT_EQ(window[4 * 960 + x], white);
        EXPECT_EQ(window[719 * 960 + x], white);
    }
}

// The window's frame kept up to date row by row, as the window does it.
class PartialFrame {
public:
    PartialFrame(int width, int height) : width_(width), pixels_(std::size_t(width) * height) {
        scaler_.resize(width, height);
    }
    // Returns how many window rows were written.
    int show(const PixelBytes& pixels, const PaletteColours& palette) {
        const shared::ChangedRows changed = changes_.take(pixels, palette);
        converted_ = changed;
        const RowSpan rows = scaler_.update(pixels, palette, changed);
        if (!drawn_) {
            scaler_.writeWindow(pixels_.data(), width_ * 4);
            drawn_ = true;
        } else if (!rows.empty()) {
            const PictureLayout& place = scaler_.layout();
            scaler_.writeRows(rows, pixels_.data() + rows.first * width_ + place.x, width_ * 4);
        }
        return rows.count();
    }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    int placeHeight() const { return scaler_.layout().height; }
    // The picture rows the last `show` converted.
    const shared::ChangedRows& converted() const { return converted_; }

private:
    int width_;
    std::vector<std::uint32_t> pixels_;
    shared::PictureChanges changes_;
    SharpScaler scaler_;
    bool drawn_ = false;
    shared::ChangedRows converted_;
};

// The picture rows that look different from one frame to the next, worked out pixel by pixel:
// a pixel's entry changed, or the colour of the entry it shows did.
shared::ChangedRows rowsThatLookDifferent(const PixelBytes& before,
                                          const PaletteColours& beforePalette,
                                          const PixelBytes& pixels, const PaletteColours& palette) {
    shared::ChangedRows rows;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const std::uint8_t entry = pixels[y * screenWidth + x];
            if (entry != before[y * screenWidth + x] || palette[entry] != beforePalette[entry]) {
                rows.set(static_cast<std::size_t>(y));
                break;
            }
        }
    }
    return rows;
}

struct WindowSize {
    int width;
    int height;
};

void PrintTo(const WindowSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

// Shows the show's frames from its start up to checkpoint `last` (its `times`th time) in a
// window of `width` x `height`, row by row as the window does it; from frame `from` on, every
// 10th frame and the last are compared with the same picture converted and scaled whole.
// Every frame converts exactly the rows that look different from the frame before. Returns how
// many frames wrote some of the picture's rows but not all.
int expectPartialEqualsWhole(int width, int height, Checkpoint last, int times, std::int64_t from) {
    PartialFrame partial(width, height);
    int compared = 0;
    int partialFrames = 0;
    const auto compare = [&](std::int64_t frame, const PixelBytes& pixels,
                             const PaletteColours& palette) {
        PartialFrame whole(width, height);
        whole.show(pixels, palette);
        EXPECT_EQ(partial.pixels(), whole.pixels()) << "frame " << frame;
        ++compared;
    };
    PixelBytes lastPixels{};
    PaletteColours lastPalette{};
    std::int64_t lastFrame = -1;
    int wrongRows = 0;
    testing::visitShowFrames(
        last, times, 70,
        [&](std::int64_t frame, const PixelBytes& pixels, const PaletteColours& palette) {
            const int rows = partial.show(pixels, palette);
            if (rows > 0 && rows < partial.placeHeight()) ++partialFrames;
            if (lastFrame >= 0) {
                const shared::ChangedRows expected =
                    rowsThatLookDifferent(lastPixels, lastPalette, pixels, palette);
                if (partial.converted() != expected && ++wrongRows <= 3) {
                    ADD_FAILURE() << "frame " << frame << " converted rows "
                                  << partial.converted().to_string() << "\n  where these changed "
                                  << expected.to_string();
                }
            }
            if (frame >= from && frame % 10 == 0) {
                compare(frame, pixels, palette);
            }
            lastPixels = pixels;
            lastPalette = palette;
            lastFrame = frame;
        });
    compare(lastFrame, lastPixels, lastPalette);
    EXPECT_GT(compared, 20);
    EXPECT_EQ(wrongRows, 0) << "frames that converted other rows than those that changed";
    return partialFrames;
}

class FanFrames : public ::testing::TestWithParam<WindowSize> {};

TEST_P(FanFrames, AfterPartialUpdatesEqualAFullConversion) {
    // The opening's bars, then the fan, whose lines reach rows 50 to 150 only, in each of its
    // 700 frames or so.
    const auto [width, height] = GetParam();
    EXPECT_GT(expectPartialEqualsWhole(width, height, Checkpoint::fan, 1, 0), 600)
        << "only some rows should have been written at a time";
}

INSTANTIATE_TEST_SUITE_P(Windows, FanFrames,
                         ::testing::Values(WindowSize{960, 720}, WindowSize{1200, 600},
                                           WindowSize{1003, 701}, WindowSize{100, 100}),
                         ::testing::PrintToStringParamName());

TEST(SharpScaling, ThePaletteRampsOverTheNightSkyReconvertTheRowsTheyChange) {
    // The second repetition's ramps load entries 0 to 191 while the first one's night sky is
    // still on the screen: only its colours change, and it turns blue. Frames are compared
    // from a second before the second repetition starts. Most frames change some of the rows
    // only: the ramps' entries where the sky shows them.
    const auto secondStarts =
        static_cast<std::int64_t>((capture::showTimetable().repetitionSeconds() - 1) * 70);
    EXPECT_GT(expectPartialEqualsWhole(960, 720, Checkpoint::bars, 2, secondStarts), 0)
        << "only some rows should have been written at a time";
}

TEST(RendererChoice, KnowsTheRasterisersInSoftwareByName) {
    EXPECT_TRUE(namesSoftwareRasteriser("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(namesSoftwareRasteriser("softpipe"));
    EXPECT_TRUE(namesSoftwareRasteriser("Software Rasterizer"));
    EXPECT_TRUE(namesSoftwareRasteriser("Google SwiftShader"));
    EXPECT_FALSE(namesSoftwareRasteriser("AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)"));
    EXPECT_FALSE(namesSoftwareRasteriser("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(namesSoftwareRasteriser("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
    EXPECT_FALSE(namesSoftwareRasteriser(""));
}

}  // namespace
}  // namespace crescent::desktop
