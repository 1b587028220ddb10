// The desktop keyboard: SDL's scan codes and modifier bits read as key positions and shift
// states of the PC keyboard table, and the window's own Alt+Enter.
#include <gtest/gtest.h>

#include <optional>

#include "backends/desktop/sdl_keys.h"

namespace crescent::desktop {
namespace {

using platform::KeyEntry;

struct SdlKeyCase {
    const char* name;
    SDL_Scancode key;
    std::uint16_t modifiers;
    std::optional<KeyEntry> entry;
};

void PrintTo(const SdlKeyCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class SdlKeys : public ::testing::TestWithParam<SdlKeyCase> {};

TEST_P(SdlKeys, ReachTheTableAtTheirPosition) {
    EXPECT_EQ(pcKeyEntry(GetParam().key, GetParam().modifiers), GetParam().entry);
}

// One key of each run the table numbers by position, and each modifier bit SDL has.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeys,
    ::testing::Values(SdlKeyCase{"z", SDL_SCANCODE_Z, 0, KeyEntry{'z', 0x2C}},
                      SdlKeyCase{"rightShift", SDL_SCANCODE_M, KMOD_RSHIFT, KeyEntry{'M', 0x32}},
                      SdlKeyCase{"capsLock", SDL_SCANCODE_M, KMOD_CAPS, KeyEntry{'M', 0x32}},
                      SdlKeyCase{"rightCtrl", SDL_SCANCODE_C, KMOD_RCTRL, KeyEntry{3, 0x2E}},
                      SdlKeyCase{"rightAlt", SDL_SCANCODE_X, KMOD_RALT, KeyEntry{0, 0x2D}},
                      SdlKeyCase{"digit0", SDL_SCANCODE_0, 0, KeyEntry{'0', 0x0B}},
                      SdlKeyCase{"f12", SDL_SCANCODE_F12, 0, KeyEntry{0, 0x86}},
                      SdlKeyCase{"keypad0UnderNumLock", SDL_SCANCODE_KP_0, KMOD_NUM,
                                 KeyEntry{'0', 0x52}},
                      SdlKeyCase{"keypad9", SDL_SCANCODE_KP_9, 0, KeyEntry{0, 0x49}},
                      SdlKeyCase{"keypadEnter", SDL_SCANCODE_KP_ENTER, 0, KeyEntry{13, 0xE0}},
                      SdlKeyCase{"iso102nd", SDL_SCANCODE_NONUSBACKSLASH, 0, KeyEntry{'\\', 0x56}},
                      SdlKeyCase{"rightArrow", SDL_SCANCODE_RIGHT, 0, KeyEntry{224, 0x4D}},
                      SdlKeyCase{"leftShiftAlone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
                      SdlKeyCase{"mediaKey", SDL_SCANCODE_AUDIOPLAY, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdlKeys, AltEnterIsTheWindowsOwn) {
    EXPECT_TRUE(isFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_TRUE(isFullscreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT));
    EXPECT_FALSE(isFullscreenToggle(SDL_SCANCODE_RETURN, 0));
    EXPECT_FALSE(isFullscreenToggle(SDL_SCANCODE_A, KMOD_LALT));
}

}  // namespace
}  // namespace crescent::desktop
