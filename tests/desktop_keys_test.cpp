// The desktop keyboard: SDL's scan codes, modifier bits and repeats read as key positions,
// shift states and repeats for the PC keyboard table, and the window's own Alt+Enter. (What
// the keys then do, Pause and all, is the real-time platform's: real_time_platform_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backends/desktop/event_pump.h"
#include "backends/desktop/sdl_keys.h"
#include "backends/desktop/window.h"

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
    const std::optional<shared::KeyPress> press = keyPressOf(GetParam().key, GetParam().modifiers);
    const std::optional<KeyEntry> entry =
        press ? shared::pcKeyEntry(press->position, press->modifiers) : std::nullopt;
    EXPECT_EQ(entry, GetParam().entry);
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

struct Press {
    SDL_Scancode key;
    std::uint16_t modifiers = 0;
    std::uint8_t repeat = 0;
};

// The presses the pump passes on, and what else it is told.
class PassedOn final : public shared::HostEvents {
public:
    void keyPressed(const shared::KeyPress& press) override { presses.push_back(press); }
    void report(const platform::Reports& /*reports*/) override {}
    void visible(bool /*visible*/) override {}
    void pictureLost() override { ++lost; }

    std::vector<shared::KeyPress> presses;
    int lost = 0;
};

// Key presses put into SDL's event queue and pumped as the desktop pumps them.
std::vector<shared::KeyPress> pumped(const std::vector<Press>& presses) {
    SDL_Init(SDL_INIT_EVENTS);
    for (const Press& press : presses) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.repeat = press.repeat;
        event.key.keysym.scancode = press.key;
        event.key.keysym.mod = press.modifiers;
        SDL_PushEvent(&event);
    }
    posix::WallClock clock;
    Window window(clock);
    posix::AudioOutput audio;
    PassedOn passedOn;
    pumpEvents(window, passedOn, audio);
    SDL_Quit();
    return passedOn.presses;
}

// Each press by its position with its shift keys, a repeat as a repeat; Alt+Enter is the
// window's and goes no further; a key past the keyboard's own is no key of the show's.
TEST(PumpedKeys, ArePassedOnByPositionWithTheirRepeats) {
    const std::vector<shared::KeyPress> presses = pumped({{SDL_SCANCODE_PAUSE},
                                                          {SDL_SCANCODE_PAUSE, 0, 1},
                                                          {SDL_SCANCODE_RETURN, KMOD_LALT},
                                                          {SDL_SCANCODE_AUDIOPLAY},
                                                          {SDL_SCANCODE_C, KMOD_RCTRL}});
    ASSERT_EQ(presses.size(), 3U);
    EXPECT_EQ(presses[0].position, shared::KeyPosition::pause);
    EXPECT_EQ(presses[0].repeat, shared::KeyRepeat::pressed);
    EXPECT_EQ(presses[1].position, shared::KeyPosition::pause);
    EXPECT_EQ(presses[1].repeat, shared::KeyRepeat::repeated);
    EXPECT_EQ(presses[2].position, shared::letterKey('c'));
    EXPECT_TRUE(presses[2].modifiers.control);
    EXPECT_FALSE(presses[2].modifiers.shift);
}

}  // namespace
}  // namespace crescent::desktop
