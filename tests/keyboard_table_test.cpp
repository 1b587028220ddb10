// The PC keyboard table: keys by position as the entries the PC keyboard services of the
// extended kind queue (character, scan code), and the 15-entry type-ahead queue.
#include <gtest/gtest.h>

#include <optional>

#include "backends/shared/pc_keyboard.h"
#include "backends/shared/type_ahead.h"

namespace crescent::shared {
namespace {

// One row of the table: a key held with some modifiers and the entry it must queue. An empty entry
// means that the key queues nothing, which differs from the entry {0, 0x00} of Ctrl+Break. The
// name also becomes part of the generated test's name, so it must be unique and hold only letters,
// digits and underscores.
struct KeyCase {
    const char* name;
    KeyPosition key;
    KeyModifiers modifiers;
    std::optional<KeyEntry> entry;
};

// Reports name the case rather than dump its bytes.
void PrintTo(const KeyCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// A designated initialiser names only what is held; the modifiers left out take their default
// member values, which the rows rely on being off.
constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers ctrl{.control = true};
constexpr KeyModifiers alt{.alternate = true};
// Serves the row where both keys are held: X must then give {0, 0x2D}, the same entry as Alt
// alone, and not the control character 24.
constexpr KeyModifiers altCtrl{.control = true, .alternate = true};
constexpr KeyModifiers caps{.capsLock = true};
// Shift reverses Caps Lock on a letter instead of adding to it: Q under Caps Lock gives 'Q', and
// with Shift as well 'q' again.
constexpr KeyModifiers capsShift{.shift = true, .capsLock = true};
constexpr KeyModifiers num{.numLock = true};
// The same reversal on the keypad: 8 gives '8' under Num Lock, but with Shift as well it is the
// arrow entry {0, 0x48}.
constexpr KeyModifiers numShift{.shift = true, .numLock = true};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// Both sides are optional, so a row with no entry passes only when the lookup returns nothing, and
// a row with an entry checks character and scan code together.
TEST_P(KeyTable, GivesThePcEntry) {
    EXPECT_EQ(pcKeyEntry(GetParam().key, GetParam().modifiers), GetParam().entry);
}

// The rows pair keys that are easily confused. The separate Up key carries character 224 and the
// keypad's 8 carries 0, both with scan code 0x48. Alt turns even the separate Down key's character
// into 0. Ctrl with a letter gives its place in the alphabet, so C is 3 and Z is 26, while Ctrl+2
// has an entry and Ctrl+1 has none. The last argument turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"escape", KeyPosition::escape, {}, KeyEntry{27, 0x01}},
        KeyCase{"enter", KeyPosition::enter, {}, KeyEntry{13, 0x1C}},
        KeyCase{"backspace", KeyPosition::backspace, {}, KeyEntry{8, 0x0E}},
        KeyCase{"tab", KeyPosition::tab, {}, KeyEntry{9, 0x0F}},
        KeyCase{"shiftTab", KeyPosition::tab, shift, KeyEntry{0, 0x0F}},
        KeyCase{"space", KeyPosition::space, {}, KeyEntry{' ', 0x39}},
        KeyCase{"letter", letterKey('a'), {}, KeyEntry{'a', 0x1E}},
        KeyCase{"shiftedLetter", letterKey('a'), shift, KeyEntry{'A', 0x1E}},
        KeyCase{"capsLockLetter", letterKey('q'), caps, KeyEntry{'Q', 0x10}},
        KeyCase{"capsLockShiftedLetter", letterKey('q'), capsShift, KeyEntry{'q', 0x10}},
        KeyCase{"capsLockDigit", digitKey(1), caps, KeyEntry{'1', 0x02}},
        KeyCase{"shiftedDigit", digitKey(1), shift, KeyEntry{'!', 0x02}},
        KeyCase{"shiftedPunctuation", KeyPosition::slash, shift, KeyEntry{'?', 0x35}},
        KeyCase{"ctrlA", letterKey('a'), ctrl, KeyEntry{1, 0x1E}},
        KeyCase{"ctrlC", letterKey('c'), ctrl, KeyEntry{3, 0x2E}},
        KeyCase{"ctrlZ", letterKey('z'), ctrl, KeyEntry{26, 0x2C}},
        KeyCase{"ctrl2", digitKey(2), ctrl, KeyEntry{0, 0x03}},
        KeyCase{"ctrl1", digitKey(1), ctrl, std::nullopt},
        KeyCase{"altX", letterKey('x'), alt, KeyEntry{0, 0x2D}},
        KeyCase{"altBeforeCtrl", letterKey('x'), altCtrl, KeyEntry{0, 0x2D}},
        KeyCase{"alt1", digitKey(1), alt, KeyEntry{0, 0x78}},
        KeyCase{"altEquals", KeyPosition::equals, alt, KeyEntry{0, 0x83}},
        KeyCase{"f1", functionKey(1), {}, KeyEntry{0, 0x3B}},
        KeyCase{"f10", functionKey(10), {}, KeyEntry{0, 0x44}},
        KeyCase{"shiftF1", functionKey(1), shift, KeyEntry{0, 0x54}},
        KeyCase{"ctrlF1", functionKey(1), ctrl, KeyEntry{0, 0x5E}},
        KeyCase{"altF10", functionKey(10), alt, KeyEntry{0, 0x71}},
        KeyCase{"f11", functionKey(11), {}, KeyEntry{0, 0x85}},
        KeyCase{"f12", functionKey(12), {}, KeyEntry{0, 0x86}},
        KeyCase{"shiftF12", functionKey(12), shift, KeyEntry{0, 0x88}},
        KeyCase{"altF12", functionKey(12), alt, KeyEntry{0, 0x8C}},
        KeyCase{"up", KeyPosition::up, {}, KeyEntry{224, 0x48}},
        KeyCase{"home", KeyPosition::home, {}, KeyEntry{224, 0x47}},
        KeyCase{"pageDown", KeyPosition::pageDown, {}, KeyEntry{224, 0x51}},
        KeyCase{"delete", KeyPosition::deleteKey, shift, KeyEntry{224, 0x53}},
        KeyCase{"ctrlLeft", KeyPosition::left, ctrl, KeyEntry{224, 0x73}},
        KeyCase{"ctrlUp", KeyPosition::up, ctrl, KeyEntry{224, 0x8D}},
        KeyCase{"altDown", KeyPosition::down, alt, KeyEntry{0, 0xA0}},
        KeyCase{"keypadUp", keypadDigitKey(8), {}, KeyEntry{0, 0x48}},
        KeyCase{"keypadDigit", keypadDigitKey(8), num, KeyEntry{'8', 0x48}},
        KeyCase{"keypadShiftedUnderNumLock", keypadDigitKey(8), numShift, KeyEntry{0, 0x48}},
        KeyCase{"keypadShiftedDigit", keypadDigitKey(0), shift, KeyEntry{'0', 0x52}},
        KeyCase{"keypadCtrlHome", keypadDigitKey(7), ctrl, KeyEntry{0, 0x77}},
        KeyCase{"keypadEnter", KeyPosition::keypadEnter, {}, KeyEntry{13, 0xE0}},
        KeyCase{"keypadMinus", KeyPosition::keypadMinus, {}, KeyEntry{'-', 0x4A}},
        KeyCase{"ctrlBreak", KeyPosition::pause, ctrl, KeyEntry{0, 0x00}},
        KeyCase{"pause", KeyPosition::pause, {}, std::nullopt},
        KeyCase{"ctrlPrintScreen", KeyPosition::printScreen, ctrl, KeyEntry{0, 0x72}},
        KeyCase{"shiftAlone", KeyPosition::leftShift, shift, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Twenty entries go into a queue that holds fifteen: 1 to 15 must come out oldest first, and 16 to
// 20 are lost on arrival without displacing what is already waiting.
TEST(TypeAhead, KeepsFifteenEntriesInOrderAndDropsTheRest) {
    TypeAhead keys;
    for (std::uint8_t i = 1; i <= 20; ++i) keys.type({i, i});
    // Character and scan code are both i, so an entry out of order or with mixed halves would show
    // at once.
    for (std::uint8_t i = 1; i <= 15; ++i) EXPECT_EQ(keys.take(), (KeyEntry{i, i}));
    // An empty queue gives no entry rather than a zero one, since {0, 0} is a real entry. It also
    // shows that 16 to 20 were not kept anywhere.
    EXPECT_EQ(keys.take(), std::nullopt);
    // Room again once taken: the queue is a ring.
    keys.type({21, 21});
    // The sixteenth entry to be stored, it must come out correctly after fifteen have passed
    // through.
    EXPECT_EQ(keys.take(), (KeyEntry{21, 21}));
    // Clearing is tried with an entry waiting and after sixteen entries have been stored and
    // taken, so emptiness must not depend on the queue being at its starting position.
    keys.type({22, 22});
    keys.clear();
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace crescent::shared
