/*
 * Checks the default palette against known entries, and then the calls that change a screen's
 * palette. The tests of those calls share a fixture that first puts the screen into the graphics
 * mode, so that the display is open and its invalidations can be counted. A packed colour carries
 * red in its lowest byte, green in the next and blue in the third, each from 0 to 63.
 */
#include "screen/palette.h"

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "screen/modes.h"
#include "test_screen.h"

namespace crescent {
namespace {

using platform::Rgb6;
using testing::failureOf;
using testing::isIllegalFunctionCall;
using testing::TestScreen;

struct Entry {
    int index;
    Rgb6 colour;
};

TEST(DefaultPalette, StandardColoursAndGreyScale) {
    // Entry 6 breaks the pattern of the first eight: its green is 21, not 42, which makes it brown
    // instead of dark yellow.
    const Rgb6 standard[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                               {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                               {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                               {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    const std::uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    const Palette& palette = defaultPalette();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(palette[i], standard[i]) << "entry " << i;
        EXPECT_EQ(palette[16 + i], (Rgb6{greys[i], greys[i], greys[i]})) << "entry " << 16 + i;
    }
}

TEST(DefaultPalette, RingsRunAroundTheColourCircleFromBlue) {
    // Nine rings of 24 entries fill 32 to 247, so ring r starts at 32 + 24r and each of its six
    // runs is four entries long. Entry 87 is seven steps into ring 2, which starts at 80: red is
    // full at 84, and blue then falls from 63 through 58 and 54 to 49.
    const Entry entries[] = {
        // The telling rows: ring 0 through its six runs, and one entry of rings 1, 3, 4 and 8.
        {32, {0, 0, 63}},
        {36, {63, 0, 63}},
        {40, {63, 0, 0}},
        {44, {63, 63, 0}},
        {48, {0, 63, 0}},
        {52, {0, 63, 63}},
        {57, {39, 31, 63}},
        {104, {0, 0, 28}},
        {150, {14, 21, 28}},
        {247, {11, 12, 16}},
        // Each ring starts at (L, L, H) and ends at (L, a, H).
        {55, {0, 16, 63}},
        {56, {31, 31, 63}},
        {79, {31, 39, 63}},
        {80, {45, 45, 63}},
        {103, {45, 49, 63}},
        {127, {0, 7, 28}},
        {128, {14, 14, 28}},
        {152, {20, 20, 28}},
        {175, {20, 22, 28}},
        {176, {0, 0, 16}},
        {199, {0, 4, 16}},
        {200, {8, 8, 16}},
        {223, {8, 10, 16}},
        {224, {11, 11, 16}},
        // One entry inside each of the six runs of ring 2 (L 45, a 49, b 54, c 58, H 63).
        {82, {54, 45, 63}},
        {87, {63, 45, 49}},
        {91, {63, 58, 45}},
        {94, {54, 63, 45}},
        {97, {45, 63, 49}},
        {101, {45, 58, 63}},
    };
    const Palette& palette = defaultPalette();
    for (const Entry& entry : entries) {
        EXPECT_EQ(palette[entry.index], entry.colour) << "entry " << entry.index;
    }
    for (int i = 248; i < 256; ++i) EXPECT_EQ(palette[i], (Rgb6{0, 0, 0})) << "entry " << i;
}

class PaletteTest : public ::testing::Test {
protected:
    PaletteTest() { setScreenMode(screen, 13); }

    // Declared before the reference below, because members are built in that order and the
    // reference binds to a part of this one.
    TestScreen test;
    Screen& screen = test.screen;
};

TEST_F(PaletteTest, EntriesTakeTheirPackedColours) {
    const struct {
        std::int16_t index;
        PackedColour colour;
        int entry;
        Rgb6 expected;
    } cases[] = {
        {5, 63, 5, {63, 0, 0}},        {7, 4128768, 7, {0, 0, 63}},
        {9, 4144959, 9, {63, 63, 63}}, {10, 0x00152A3F, 10, {63, 42, 21}},
        {256, 63, 0, {63, 0, 0}},      // only the low 8 bits of the index count
        {-1, 16128, 255, {0, 63, 0}},  // -1 is 0xFFFF, whose low byte names entry 255
    };
    for (const auto& c : cases) {
        // Copied anew for each case, because the earlier ones have already changed the palette;
        // comparing it whole also shows that no other entry moved.
        Palette expected = screen.palette;
        expected[c.entry] = c.expected;
        const auto invalidations = test.headless.invalidations();
        setPaletteEntry(screen, c.index, c.colour);
        EXPECT_EQ(screen.palette, expected) << "index " << c.index << " colour " << c.colour;
        EXPECT_EQ(test.headless.invalidations(), invalidations + 1);
    }
}

TEST_F(PaletteTest, MinusOneLeavesTheEntryAndReportsNothing) {
    const Palette before = screen.palette;
    // -1 has bits set in the top byte like colours refused in the next test, yet it is no failure
    // and leaves the entry alone. Its neighbour -2 does fail.
    EXPECT_FALSE(failureOf([&] { setPaletteEntry(screen, 5, -1); }));
    EXPECT_EQ(screen.palette, before);
}

TEST_F(PaletteTest, ComponentsAbove63OrATopByteFailAndLeaveTheEntry) {
    // A component fills bits 0 to 5 of its byte, so bits 6 and 7 are tried alone in each of the
    // three. The last but one has three legal components and only bit 31 set above them.
    const PackedColour colours[] = {
        64,          // red bit 6
        128,         // red bit 7
        0x4000,      // green bit 14
        0x8000,      // green bit 15
        0x400000,    // blue bit 22
        0x800000,    // blue bit 23
        0x01000000,  // top byte
        0x3F3F3F | static_cast<PackedColour>(0x80000000u),
        -2,
    };
    const Palette before = screen.palette;
    for (const PackedColour colour : colours) {
        EXPECT_TRUE(isIllegalFunctionCall([&] { setPaletteEntry(screen, 5, colour); })) << colour;
        EXPECT_EQ(screen.palette, before) << colour;
    }
}

TEST_F(PaletteTest, ResetLoadsTheDefaultsAsOneBlock) {
    for (std::int16_t i = 0; i < 256; ++i) setPaletteEntry(screen, i, 0x010203);
    // Counted after the loop, whose 256 calls each add one; the reset must add one for the whole
    // palette, not one per entry.
    const auto invalidations = test.headless.invalidations();
    resetPalette(screen);
    EXPECT_EQ(test.headless.invalidations(), invalidations + 1);
    const Entry entries[] = {
        {15, {63, 63, 63}}, {31, {63, 63, 63}}, {248, {0, 0, 0}}, {200, {8, 8, 16}}};
    for (const Entry& entry : entries) {
        EXPECT_EQ(screen.palette[entry.index], entry.colour) << "entry " << entry.index;
    }
    EXPECT_EQ(screen.palette, defaultPalette());
}

TEST_F(PaletteTest, AChangeRecoloursThePictureWithoutTouchingItsPixels) {
    screen.pixels.fill(5);
    const platform::PixelBytes before = screen.pixels;
    setPaletteEntry(screen, 5, 63);
    EXPECT_EQ(screen.pixels, before);
    // The display has to hold the address of the screen's palette, so it finds the new colour
    // without being handed the palette again. The assertion also guards the pointer followed next.
    ASSERT_EQ(test.headless.shownPalette(), &screen.palette);
    EXPECT_EQ((*test.headless.shownPalette())[5], (Rgb6{63, 0, 0}));
}

}  // namespace
}  // namespace crescent
