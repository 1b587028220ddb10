// The one table that turns keys, by their position on the keyboard, into PC keyboard entries.
// Every platform names the key that was pressed by position and hands it to this table.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace crescent::shared {

using platform::KeyEntry;

// Positions on the keyboard, numbered as USB keyboards number them (usage page 7). SDL's
// scan codes use the same numbers, and the browser's key codes name the same positions.
// Letters, digits and function keys run on in order from the first named here.
enum class KeyPosition : std::uint8_t {
    a = 0x04,       // to z = 0x1D
    digit1 = 0x1E,  // to digit9 = 0x26
    digit0 = 0x27,
    enter = 0x28,
    escape = 0x29,
    backspace = 0x2A,
    tab = 0x2B,
    space = 0x2C,
    minus = 0x2D,
    equals = 0x2E,
    leftBracket = 0x2F,
    rightBracket = 0x30,
    backslash = 0x31,
    // Keyboards with an ISO layout report the key beside Enter under this position.
    nonUsHash = 0x32,
    semicolon = 0x33,
    apostrophe = 0x34,
    grave = 0x35,
    comma = 0x36,
    period = 0x37,
    slash = 0x38,
    capsLock = 0x39,
    f1 = 0x3A,  // to f12 = 0x45
    printScreen = 0x46,
    scrollLock = 0x47,
    pause = 0x48,
    insert = 0x49,
    home = 0x4A,
    pageUp = 0x4B,
    deleteKey = 0x4C,
    end = 0x4D,
    pageDown = 0x4E,
    right = 0x4F,
    left = 0x50,
    down = 0x51,
    up = 0x52,
    numLock = 0x53,
    keypadDivide = 0x54,
    keypadMultiply = 0x55,
    keypadMinus = 0x56,
    keypadPlus = 0x57,
    keypadEnter = 0x58,
    keypad1 = 0x59,  // to keypad9 = 0x61
    keypad0 = 0x62,
    keypadPeriod = 0x63,
    // The 102nd key of the extended keyboard, between the left Shift and Z.
    nonUsBackslash = 0x64,
    leftControl = 0xE0,
    leftShift = 0xE1,
    leftAlt = 0xE2,
    leftMeta = 0xE3,
    rightControl = 0xE4,
    rightShift = 0xE5,
    rightAlt = 0xE6,
    rightMeta = 0xE7,
};

constexpr KeyPosition letterKey(char lower) {
    return static_cast<KeyPosition>(static_cast<int>(KeyPosition::a) + (lower - 'a'));
}
constexpr KeyPosition functionKey(int number) {
    return static_cast<KeyPosition>(static_cast<int>(KeyPosition::f1) + (number - 1));
}
// digit 0 comes after 9 on the keyboard, and in the numbering.
constexpr KeyPosition digitKey(int digit) {
    return digit == 0 ? KeyPosition::digit0
                      : static_cast<KeyPosition>(static_cast<int>(KeyPosition::digit1) + digit - 1);
}
constexpr KeyPosition keypadDigitKey(int digit) {
    return digit == 0
               ? KeyPosition::keypad0
               : static_cast<KeyPosition>(static_cast<int>(KeyPosition::keypad1) + digit - 1);
}

// The shift keys held and the locks on while a key is pressed.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alternate = false;
    bool capsLock = false;
    bool numLock = false;
};

// The (character, scan code) entry the PC keyboard services of the extended kind would queue
// for the key at `position` with `modifiers`, on the US layout; nothing for keys and
// combinations that queue no entry. Alt comes before Ctrl, which comes before Shift, as on the
// PC; Caps Lock turns Shift round for letters, Num Lock for the keypad.
std::optional<KeyEntry> pcKeyEntry(KeyPosition position, KeyModifiers modifiers);

// Shift, Ctrl, Alt, the system keys and the locks: keys that only change what others mean.
constexpr bool isModifierKey(KeyPosition position) {
    return position >= KeyPosition::leftControl || position == KeyPosition::capsLock ||
           position == KeyPosition::numLock || position == KeyPosition::scrollLock;
}

}  // namespace crescent::shared
