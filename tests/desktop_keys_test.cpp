// The desktop keyboard: SDL's scan codes and modifier bits read as key positions and shift
// states of the PC keyboard table, the window's own Alt+Enter, and the Pause key's hold.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backends/desktop/event_pump.h"
#include "backends/desktop/sdl_keys.h"
#include "scripted_host.h"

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

struct Press {
    SDL_Scancode key;
    std::uint16_t modifiers = 0;
    std::uint8_t repeat = 0;
};

// Key presses put into SDL's event queue and pumped as the desktop pumps them.
class PumpedKeys {
public:
    PumpedKeys() { SDL_Init(SDL_INIT_EVENTS); }
    ~PumpedKeys() { SDL_Quit(); }
    PumpedKeys(const PumpedKeys&) = delete;
    PumpedKeys& operator=(const PumpedKeys&) = delete;

    void press(const Press& press) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.repeat = press.repeat;
        event.key.keysym.scancode = press.key;
        event.key.keysym.mod = press.modifiers;
        SDL_PushEvent(&event);
        pumpEvents(window_, keys_, clock_, audio_);
    }
    // The entries the show would get.
    std::vector<KeyEntry> taken() {
        std::vector<KeyEntry> entries;
        while (const std::optional<KeyEntry> entry = keys_.take()) entries.push_back(*entry);
        return entries;
    }
    bool held() const { return clock_.isHeld(shared::HoldReason::paused); }

private:
    WallClock wallClock_;
    Window window_{wallClock_};
    AudioOutput audio_;
    shared::TypeAhead keys_;
    shared::ScriptedHost host_;
    shared::RealTimeClock clock_{host_};
};

// Pause holds; Shift, Ctrl and the keyboard's own repeats do not end the hold; the next key
// press does and is swallowed; the keys after it are the show's again.
TEST(PauseKey, HoldsUntilTheNextKeyWhichIsSwallowed) {
    PumpedKeys pumped;
    pumped.press({SDL_SCANCODE_PAUSE});
    EXPECT_TRUE(pumped.held());
    pumped.press({SDL_SCANCODE_LSHIFT, KMOD_LSHIFT});
    pumped.press({SDL_SCANCODE_RCTRL, KMOD_RCTRL});
    pumped.press({SDL_SCANCODE_PAUSE, 0, 1});
    EXPECT_TRUE(pumped.held());
    pumped.press({SDL_SCANCODE_ESCAPE});
    EXPECT_FALSE(pumped.held());
    pumped.press({SDL_SCANCODE_A});
    EXPECT_EQ(pumped.taken(), (std::vector<KeyEntry>{{'a', 0x1E}}));
}

// Ctrl+Pause is Ctrl+Break: the PC's entry of character 0 and scan code 0, no hold.
TEST(PauseKey, WithCtrlIsCtrlBreak) {
    PumpedKeys pumped;
    pumped.press({SDL_SCANCODE_PAUSE, KMOD_LCTRL});
    EXPECT_FALSE(pumped.held());
    EXPECT_EQ(pumped.taken(), (std::vector<KeyEntry>{{0, 0}}));
}

}  // namespace
}  // namespace crescent::desktop
