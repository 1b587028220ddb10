// The desktop keyboard: SDL keys as the entries the PC keyboard services of the extended kind
// queue (character, scan code), and the 15-entry type-ahead queue.
#include <gtest/gtest.h>

#include <optional>

#include "platform/desktop/key_table.h"
#include "platform/desktop/type_ahead.h"

namespace crescent::platform {
namespace {

struct KeyCase {
    const char* name;
    SDL_Scancode key;
    std::uint16_t modifiers;
    std::optional<KeyEntry> entry;
};

// Reports name the case rather than dump its bytes.
void PrintTo(const KeyCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

constexpr std::uint16_t shift = KMOD_LSHIFT;
constexpr std::uint16_t ctrl = KMOD_LCTRL;
constexpr std::uint16_t alt = KMOD_LALT;

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesThePcEntry) {
    EXPECT_EQ(pcKeyEntry(GetParam().key, GetParam().modifiers), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"escape", SDL_SCANCODE_ESCAPE, 0, KeyEntry{27, 0x01}},
        KeyCase{"enter", SDL_SCANCODE_RETURN, 0, KeyEntry{13, 0x1C}},
        KeyCase{"backspace", SDL_SCANCODE_BACKSPACE, 0, KeyEntry{8, 0x0E}},
        KeyCase{"tab", SDL_SCANCODE_TAB, 0, KeyEntry{9, 0x0F}},
        KeyCase{"shiftTab", SDL_SCANCODE_TAB, shift, KeyEntry{0, 0x0F}},
        KeyCase{"space", SDL_SCANCODE_SPACE, 0, KeyEntry{' ', 0x39}},
        KeyCase{"letter", SDL_SCANCODE_A, 0, KeyEntry{'a', 0x1E}},
        KeyCase{"shiftedLetter", SDL_SCANCODE_A, shift, KeyEntry{'A', 0x1E}},
        KeyCase{"capsLockLetter", SDL_SCANCODE_Q, KMOD_CAPS, KeyEntry{'Q', 0x10}},
        KeyCase{"capsLockShiftedLetter", SDL_SCANCODE_Q, KMOD_CAPS | shift, KeyEntry{'q', 0x10}},
        KeyCase{"capsLockDigit", SDL_SCANCODE_1, KMOD_CAPS, KeyEntry{'1', 0x02}},
        KeyCase{"shiftedDigit", SDL_SCANCODE_1, shift, KeyEntry{'!', 0x02}},
        KeyCase{"shiftedPunctuation", SDL_SCANCODE_SLASH, KMOD_RSHIFT, KeyEntry{'?', 0x35}},
        KeyCase{"ctrlA", SDL_SCANCODE_A, ctrl, KeyEntry{1, 0x1E}},
        KeyCase{"ctrlC", SDL_SCANCODE_C, KMOD_RCTRL, KeyEntry{3, 0x2E}},
        KeyCase{"ctrlZ", SDL_SCANCODE_Z, ctrl, KeyEntry{26, 0x2C}},
        KeyCase{"ctrl2", SDL_SCANCODE_2, ctrl, KeyEntry{0, 0x03}},
        KeyCase{"ctrl1", SDL_SCANCODE_1, ctrl, std::nullopt},
        KeyCase{"altX", SDL_SCANCODE_X, alt, KeyEntry{0, 0x2D}},
        KeyCase{"altBeforeCtrl", SDL_SCANCODE_X, alt | ctrl, KeyEntry{0, 0x2D}},
        KeyCase{"alt1", SDL_SCANCODE_1, alt, KeyEntry{0, 0x78}},
        KeyCase{"altEquals", SDL_SCANCODE_EQUALS, alt, KeyEntry{0, 0x83}},
        KeyCase{"f1", SDL_SCANCODE_F1, 0, KeyEntry{0, 0x3B}},
        KeyCase{"f10", SDL_SCANCODE_F10, 0, KeyEntry{0, 0x44}},
        KeyCase{"shiftF1", SDL_SCANCODE_F1, shift, KeyEntry{0, 0x54}},
        KeyCase{"ctrlF1", SDL_SCANCODE_F1, ctrl, KeyEntry{0, 0x5E}},
        KeyCase{"altF10", SDL_SCANCODE_F10, alt, KeyEntry{0, 0x71}},
        KeyCase{"f11", SDL_SCANCODE_F11, 0, KeyEntry{0, 0x85}},
        KeyCase{"f12", SDL_SCANCODE_F12, 0, KeyEntry{0, 0x86}},
        KeyCase{"shiftF12", SDL_SCANCODE_F12, shift, KeyEntry{0, 0x88}},
        KeyCase{"altF12", SDL_SCANCODE_F12, alt, KeyEntry{0, 0x8C}},
        KeyCase{"up", SDL_SCANCODE_UP, 0, KeyEntry{224, 0x48}},
        KeyCase{"home", SDL_SCANCODE_HOME, 0, KeyEntry{224, 0x47}},
        KeyCase{"pageDown", SDL_SCANCODE_PAGEDOWN, 0, KeyEntry{224, 0x51}},
        KeyCase{"delete", SDL_SCANCODE_DELETE, shift, KeyEntry{224, 0x53}},
        KeyCase{"ctrlLeft", SDL_SCANCODE_LEFT, ctrl, KeyEntry{224, 0x73}},
        KeyCase{"ctrlUp", SDL_SCANCODE_UP, ctrl, KeyEntry{224, 0x8D}},
        KeyCase{"altDown", SDL_SCANCODE_DOWN, alt, KeyEntry{0, 0xA0}},
        KeyCase{"keypadUp", SDL_SCANCODE_KP_8, 0, KeyEntry{0, 0x48}},
        KeyCase{"keypadDigit", SDL_SCANCODE_KP_8, KMOD_NUM, KeyEntry{'8', 0x48}},
        KeyCase{"keypadShiftedUnderNumLock", SDL_SCANCODE_KP_8, KMOD_NUM | shift,
                KeyEntry{0, 0x48}},
        KeyCase{"keypadShiftedDigit", SDL_SCANCODE_KP_0, shift, KeyEntry{'0', 0x52}},
        KeyCase{"keypadCtrlHome", SDL_SCANCODE_KP_7, ctrl, KeyEntry{0, 0x77}},
        KeyCase{"keypadEnter", SDL_SCANCODE_KP_ENTER, 0, KeyEntry{13, 0xE0}},
        KeyCase{"keypadMinus", SDL_SCANCODE_KP_MINUS, 0, KeyEntry{'-', 0x4A}},
        KeyCase{"ctrlBreak", SDL_SCANCODE_PAUSE, ctrl, KeyEntry{0, 0x00}},
        KeyCase{"pause", SDL_SCANCODE_PAUSE, 0, std::nullopt},
        KeyCase{"ctrlPrintScreen", SDL_SCANCODE_PRINTSCREEN, ctrl, KeyEntry{0, 0x72}},
        KeyCase{"shiftAlone", SDL_SCANCODE_LSHIFT, shift, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTable, AltEnterIsTheWindowsOwn) {
    EXPECT_TRUE(isFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_TRUE(isFullscreenToggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT));
    EXPECT_FALSE(isFullscreenToggle(SDL_SCANCODE_RETURN, 0));
    EXPECT_FALSE(isFullscreenToggle(SDL_SCANCODE_A, KMOD_LALT));
}

TEST(TypeAhead, KeepsFifteenEntriesInOrderAndDropsTheRest) {
    TypeAhead keys;
    for (std::uint8_t i = 1; i <= 20; ++i) keys.type({i, i});
    for (std::uint8_t i = 1; i <= 15; ++i) EXPECT_EQ(keys.take(), (KeyEntry{i, i}));
    EXPECT_EQ(keys.take(), std::nullopt);
    // Room again once taken: the queue is a ring.
    keys.type({21, 21});
    EXPECT_EQ(keys.take(), (KeyEntry{21, 21}));
    keys.type({22, 22});
    keys.clear();
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace crescent::platform
