/*
 * Builds the 256-colour default table and changes the palette held in the screen. The table is
 * computed once, on first use, from sixteen fixed colours, sixteen greys and nine colour rings,
 * and is then shared read-only. Resetting copies it over the screen's palette, so later changes to
 * single entries never reach the table itself. Both changing operations write the palette first,
 * then invalidate the display and charge the pacer.
 */
#include "screen/palette.h"

#include <array>

#include "failure/run_failure.h"

namespace crescent {

namespace {

using platform::Rgb6;

// Each ring runs once around the colour circle from blue, in six runs of four entries,
// moving one component at a time through the ring's five levels.
void addRing(Palette& palette, int first, std::array<std::uint8_t, 5> levels) {
    const std::uint8_t low = levels[0];
    const std::uint8_t high = levels[4];
    // The rising steps low, a, b, c of a component; a falling run walks them backwards from high.
    const std::array<std::uint8_t, 4> rise{levels[0], levels[1], levels[2], levels[3]};
    // Each run stops one step short of its last level because the next run starts there, so no
    // colour is repeated at a joint. With levels 0, 16, 31, 47, 63 from entry 32, red rises 0, 16,
    // 31, 47 in entries 32 to 35, and entry 36 opens the blue fall at (63, 0, 63).
    const std::array<std::uint8_t, 4> fall{levels[4], levels[3], levels[2], levels[1]};
    int entry = first;
    auto put = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        palette[entry++] = {r, g, b};
    };
    for (auto v : rise) put(v, low, high);  // red rises
    for (auto v : fall) put(high, low, v);  // blue falls
    for (auto v : rise) put(high, v, low);  // green rises
    for (auto v : fall) put(v, high, low);  // red falls
    for (auto v : rise) put(low, high, v);  // blue rises
    for (auto v : fall) put(low, v, high);  // green falls
}

Palette buildDefaultPalette() {
    // The empty braces zero every entry; the entries that no step below fills rely on this.
    Palette palette{};
    const std::array<Rgb6, 16> standard{{{0, 0, 0},
                                         {0, 0, 42},
                                         {0, 42, 0},
                                         {0, 42, 42},
                                         {42, 0, 0},
                                         {42, 0, 42},
                                         {42, 21, 0},
                                         {42, 42, 42},
                                         {21, 21, 21},
                                         {21, 21, 63},
                                         {21, 63, 21},
                                         {21, 63, 63},
                                         {63, 21, 21},
                                         {63, 21, 63},
                                         {63, 63, 21},
                                         {63, 63, 63}}};
    for (int i = 0; i < 16; ++i) palette[i] = standard[i];
    const std::array<std::uint8_t, 16> greys{0,  5,  8,  11, 14, 17, 20, 24,
                                             28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) palette[16 + i] = {greys[i], greys[i], greys[i]};
    const std::array<std::array<std::uint8_t, 5>, 9> rings{{{0, 16, 31, 47, 63},
                                                            {31, 39, 47, 55, 63},
                                                            {45, 49, 54, 58, 63},
                                                            {0, 7, 14, 21, 28},
                                                            {14, 17, 21, 24, 28},
                                                            {20, 22, 24, 26, 28},
                                                            {0, 4, 8, 12, 16},
                                                            {8, 10, 12, 14, 16},
                                                            {11, 12, 13, 15, 16}}};
    // A ring takes 6 x 4 = 24 entries, so the first starts at 32, right after the greys, and the
    // last at 32 + 24 x 8 = 224, ending at 247.
    for (int k = 0; k < 9; ++k) addRing(palette, 32 + 24 * k, rings[k]);
    // Entries 248..255 stay black.
    return palette;
}

}  // namespace

const Palette& defaultPalette() {
    static const Palette palette = buildDefaultPalette();
    return palette;
}

void setPaletteEntry(Screen& screen, std::int16_t index, PackedColour colour, CallSite site) {
    // This must come before the mask test: -1 has all its bits set and would be refused there.
    if (colour == -1) return;
    // Every component must be 0..63 and the top byte zero.
    if ((static_cast<std::uint32_t>(colour) & 0xFFC0C0C0u) != 0) {
        raiseFailure(FailureCode::illegalFunctionCall, site);
    }
    const auto bits = static_cast<std::uint32_t>(colour);
    // Red sits in the lowest byte: 63 + 256 x 42 + 65536 x 21 = 1387071 gives (63, 42, 21). The
    // index wraps, so 256 addresses entry 0 and -1 entry 255.
    screen.palette[static_cast<std::uint8_t>(index)] = {
        static_cast<std::uint8_t>(bits & 0x3F), static_cast<std::uint8_t>((bits >> 8) & 0x3F),
        static_cast<std::uint8_t>((bits >> 16) & 0x3F)};
    screen.display.invalidate();
    screen.pacer.spend(cost::paletteEntry);
}

void resetPalette(Screen& screen, CallSite) {
    screen.palette = defaultPalette();
    screen.display.invalidate();
    screen.pacer.spend(cost::paletteBlock);
}

}  // namespace crescent
