// The browser's key events: their physical key names as positions of the PC keyboard table,
// their modifier bits, and the keys left to the browser.
#include "backends/web/page_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace crescent::web {
namespace {

using namespace shared;
using platform::KeyEntry;

using Bits = PageModifierBits;

struct CodeCase {
    const char* code;
    std::optional<KeyPosition> position;
};

// GoogleTest finds this by the type of its argument, so it stays in that type's namespace. Without
// it a failing case would be printed as raw bytes, not by its key name.
void PrintTo(const CodeCase& testCase, std::ostream* out) {
    *out << '"' << testCase.code << '"';
}

class PageKeyCodes : public ::testing::TestWithParam<CodeCase> {};

// Both sides are optionals, so the one comparison covers the names that have a position and those
// that must give none.
TEST_P(PageKeyCodes, NameTheirPosition) {
    EXPECT_EQ(keyPositionOf(GetParam().code), GetParam().position);
}

// The accepted names include the ends of ranges, such as KeyA and KeyZ or F1 and F12. The refused
// ones lie just beside them: F0 and F13 are out of range, Keya has the wrong case, Key and Numpad
// lack their last part, and KeyAA, Digit10 and F1x have a character too many.
INSTANTIATE_TEST_SUITE_P(
    Codes, PageKeyCodes,
    ::testing::Values(CodeCase{"KeyA", letterKey('a')}, CodeCase{"KeyZ", letterKey('z')},
                      CodeCase{"Digit0", KeyPosition::digit0}, CodeCase{"Digit9", digitKey(9)},
                      CodeCase{"Numpad0", KeyPosition::keypad0},
                      CodeCase{"Numpad7", keypadDigitKey(7)}, CodeCase{"F1", functionKey(1)},
                      CodeCase{"F12", functionKey(12)}, CodeCase{"Escape", KeyPosition::escape},
                      CodeCase{"Space", KeyPosition::space},
                      CodeCase{"Backquote", KeyPosition::grave},
                      CodeCase{"IntlBackslash", KeyPosition::nonUsBackslash},
                      CodeCase{"NumpadEnter", KeyPosition::keypadEnter},
                      CodeCase{"NumpadDecimal", KeyPosition::keypadPeriod},
                      CodeCase{"ArrowUp", KeyPosition::up},
                      CodeCase{"ShiftRight", KeyPosition::rightShift},
                      // Not keys of a PC keyboard, or not key names at all.
                      CodeCase{"F13", std::nullopt}, CodeCase{"F0", std::nullopt},
                      CodeCase{"Key", std::nullopt}, CodeCase{"Keya", std::nullopt},
                      CodeCase{"KeyAA", std::nullopt}, CodeCase{"Digit10", std::nullopt},
                      CodeCase{"Numpad", std::nullopt}, CodeCase{"F1x", std::nullopt},
                      CodeCase{"MediaPlayPause", std::nullopt}, CodeCase{"", std::nullopt}),
    [](const auto& info) {
        // GoogleTest builds the test's name from this string, which must not be empty, may hold
        // only letters, digits and underscores, and must differ from case to case; the empty key
        // name therefore needs a word of its own.
        const std::string code = info.param.code;
        return code.empty() ? std::string("empty") : code;
    });

// Through the table: what a key event queues for the show.
TEST(PageKeys, ReachTheTableWithTheirModifiers) {
    const auto entry = [](const char* code, int bits) {
        // The optional is taken without a check, so the code passed in must be one that
        // keyPositionOf knows.
        return pcKeyEntry(*keyPositionOf(code), keyModifiersOf(bits));
    };
    // The second number belongs to the key and stays 0x10 for Q; shift and caps lock change only
    // the character.
    EXPECT_EQ(entry("KeyQ", 0), (KeyEntry{'q', 0x10}));
    EXPECT_EQ(entry("KeyQ", Bits::shift), (KeyEntry{'Q', 0x10}));
    EXPECT_EQ(entry("KeyQ", Bits::capsLock), (KeyEntry{'Q', 0x10}));
    // Control turns the letter into its place in the alphabet, 3 for C. With alternate the
    // character is 0, and only the second number, 0x2D for X, tells which key it was.
    EXPECT_EQ(entry("KeyC", Bits::control), (KeyEntry{3, 0x2E}));
    EXPECT_EQ(entry("KeyX", Bits::alternate), (KeyEntry{0, 0x2D}));
    // Num Lock decides whether the keypad's 8 gives its digit or 0; the separate arrow key below
    // gives 224 there instead.
    EXPECT_EQ(entry("Numpad8", Bits::numLock), (KeyEntry{'8', 0x48}));
    EXPECT_EQ(entry("Numpad8", 0), (KeyEntry{0, 0x48}));
    EXPECT_EQ(entry("Escape", 0), (KeyEntry{27, 0x01}));
    EXPECT_EQ(entry("ArrowLeft", 0), (KeyEntry{224, 0x4B}));
}

// The name is printed on failure and also ends the test's name, so it must be unique and made of
// letters, digits or underscores.
struct BrowserKeyCase {
    const char* name;
    const char* code;
    int bits;
    bool leftToBrowser;
};

void PrintTo(const BrowserKeyCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class BrowserKeys : public ::testing::TestWithParam<BrowserKeyCase> {};

TEST_P(BrowserKeys, AreLeftToTheBrowserOrGoToTheShow) {
    EXPECT_EQ(leftToBrowser(*keyPositionOf(GetParam().code), GetParam().bits),
              GetParam().leftToBrowser);
}

// The rows pin the modifiers as much as the keys. KeyR is the browser's with control, but goes to
// the show alone, with shift, or with control and alternate together. KeyI with control goes to
// the show until shift is added. F4 and ArrowLeft go to the show alone and to the browser with
// alternate.
INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserKeys,
    ::testing::Values(BrowserKeyCase{"reload", "F5", 0, true},
                      BrowserKeyCase{"hardReload", "F5", Bits::control, true},
                      BrowserKeyCase{"fullScreen", "F11", 0, true},
                      BrowserKeyCase{"developerTools", "F12", 0, true},
                      BrowserKeyCase{"ctrlR", "KeyR", Bits::control, true},
                      BrowserKeyCase{"ctrlW", "KeyW", Bits::control, true},
                      BrowserKeyCase{"ctrlTab", "Tab", Bits::control, true},
                      BrowserKeyCase{"ctrlShiftI", "KeyI", Bits::control | Bits::shift, true},
                      BrowserKeyCase{"zoomIn", "Equal", Bits::control, true},
                      BrowserKeyCase{"tabNumber", "Digit1", Bits::control, true},
                      BrowserKeyCase{"back", "ArrowLeft", Bits::alternate, true},
                      BrowserKeyCase{"closeWindow", "F4", Bits::alternate, true},
                      BrowserKeyCase{"systemKey", "KeyA", Bits::meta, true},
                      BrowserKeyCase{"escape", "Escape", 0, false},
                      BrowserKeyCase{"space", "Space", 0, false},
                      BrowserKeyCase{"letter", "KeyR", 0, false},
                      BrowserKeyCase{"shiftedLetter", "KeyR", Bits::shift, false},
                      BrowserKeyCase{"ctrlC", "KeyC", Bits::control, false},
                      BrowserKeyCase{"ctrlI", "KeyI", Bits::control, false},
                      BrowserKeyCase{"ctrlAltR", "KeyR", Bits::control | Bits::alternate, false},
                      BrowserKeyCase{"tab", "Tab", 0, false},
                      BrowserKeyCase{"backspace", "Backspace", 0, false},
                      BrowserKeyCase{"arrow", "ArrowLeft", 0, false},
                      BrowserKeyCase{"f4", "F4", 0, false}, BrowserKeyCase{"f1", "F1", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crescent::web
