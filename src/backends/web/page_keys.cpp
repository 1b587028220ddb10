/*
 * Turns the browser's key codes and modifier bits into the key positions and modifiers used by the
 * rest of the program, and picks out the key combinations that stay with the browser. A code goes
 * through the regular families first (letters, digits, keypad digits, function keys) and then
 * through a table of the remaining names; one found in neither gives no position. The position
 * found, together with the raw modifier bits, is what the browser test works on. Nothing here
 * keeps state, so the functions can be called in any order.
 */
#include "backends/web/page_keys.h"

#include <array>
#include <utility>

namespace crescent::web {

namespace {

using enum KeyPosition;
using shared::digitKey;
using shared::functionKey;
using shared::keypadDigitKey;
using shared::letterKey;

// The codes that are not in a run of letters, digits or function keys.
constexpr auto namedCodes = std::to_array<std::pair<std::string_view, KeyPosition>>({
    {"Enter", enter},
    {"Escape", escape},
    {"Backspace", backspace},
    {"Tab", tab},
    {"Space", space},
    {"Minus", minus},
    {"Equal", equals},
    {"BracketLeft", leftBracket},
    {"BracketRight", rightBracket},
    // Browsers name the ISO layout's key beside Enter "Backslash" as well.
    {"Backslash", backslash},
    {"Semicolon", semicolon},
    {"Quote", apostrophe},
    {"Backquote", grave},
    {"Comma", comma},
    {"Period", period},
    {"Slash", slash},
    {"CapsLock", capsLock},
    {"PrintScreen", printScreen},
    {"ScrollLock", scrollLock},
    {"Pause", pause},
    {"Insert", insert},
    {"Home", home},
    {"PageUp", pageUp},
    {"Delete", deleteKey},
    {"End", end},
    {"PageDown", pageDown},
    {"ArrowRight", right},
    {"ArrowLeft", left},
    {"ArrowDown", down},
    {"ArrowUp", up},
    {"NumLock", numLock},
    {"NumpadDivide", keypadDivide},
    {"NumpadMultiply", keypadMultiply},
    {"NumpadSubtract", keypadMinus},
    {"NumpadAdd", keypadPlus},
    {"NumpadEnter", keypadEnter},
    {"NumpadDecimal", keypadPeriod},
    {"IntlBackslash", nonUsBackslash},
    {"ControlLeft", leftControl},
    {"ShiftLeft", leftShift},
    {"AltLeft", leftAlt},
    {"MetaLeft", leftMeta},
    {"ControlRight", rightControl},
    {"ShiftRight", rightShift},
    {"AltRight", rightAlt},
    {"MetaRight", rightMeta},
});

// The number after `prefix` in `code`, when `code` is the prefix and 1 or 2 digits.
std::optional<int> numberAfter(std::string_view code, std::string_view prefix) {
    // Two digits at most keep the number within 0 to 99, so it cannot overflow. For "F12" the
    // digits are "12" and the loop goes 1, then 1 * 10 + 2 = 12; "NumpadAdd" leaves "Add", which
    // is too long, and gives nothing.
    if (!code.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = code.substr(prefix.size());
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool held(int bits, int modifier) {
    return (bits & modifier) != 0;
}

}  // namespace

std::optional<KeyPosition> keyPositionOf(std::string_view code) {
    // The size is tested first, so reading `code[3]` stays in bounds. `letterKey` is given lower
    // case: "KeyQ" becomes 'q'.
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return letterKey(static_cast<char>(code[3] - 'A' + 'a'));
    }
    if (const auto digit = numberAfter(code, "Digit"); digit && *digit <= 9) {
        return digitKey(*digit);
    }
    // A keypad key that is not a digit, such as "NumpadEnter", fails here and is found in the
    // table below.
    if (const auto digit = numberAfter(code, "Numpad"); digit && *digit <= 9) {
        return keypadDigitKey(*digit);
    }
    // F13 and above parse as numbers but fall outside the range, and as the table has no entry for
    // them they end up without a position.
    if (const auto number = numberAfter(code, "F"); number && *number >= 1 && *number <= 12) {
        return functionKey(*number);
    }
    for (const auto& [name, position] : namedCodes) {
        if (name == code) return position;
    }
    return std::nullopt;
}

// The meta bit is not carried over, so a caller that needs it must look at the raw bits, as
// `leftToBrowser` does.
KeyModifiers keyModifiersOf(int bits) {
    using Bits = PageModifierBits;
    return KeyModifiers{.shift = held(bits, Bits::shift),
                        .control = held(bits, Bits::control),
                        .alternate = held(bits, Bits::alternate),
                        .capsLock = held(bits, Bits::capsLock),
                        .numLock = held(bits, Bits::numLock)};
}

bool leftToBrowser(KeyPosition position, int modifierBits) {
    using Bits = PageModifierBits;
    // Meta settles the matter before the position is looked at, whatever other modifiers are held.
    if (held(modifierBits, Bits::meta)) return true;
    // Reload, full screen and the developer tools, with or without modifiers.
    if (position == functionKey(5) || position == functionKey(11) || position == functionKey(12)) {
        return true;
    }
    const bool control = held(modifierBits, Bits::control);
    const bool alternate = held(modifierBits, Bits::alternate);
    const bool shift = held(modifierBits, Bits::shift);
    // Control and Alt together, which is how Windows reports AltGr, match neither this block nor
    // the Alt one below, so such combinations are not left to the browser.
    if (control && !alternate) {
        // Tabs, windows, the address bar, finding, printing, zoom and tab numbers.
        for (const char letter : {'r', 'w', 't', 'n', 'q', 'l', 'f', 'p'}) {
            if (position == letterKey(letter)) return true;
        }
        if (position == tab || position == pageUp || position == pageDown || position == equals ||
            position == minus || position == keypadPlus || position == keypadMinus) {
            return true;
        }
        for (int digit = 0; digit <= 9; ++digit) {
            if (position == digitKey(digit)) return true;
        }
        // These three need Shift as well: Ctrl+C alone falls through and returns false.
        if (shift && (position == letterKey('i') || position == letterKey('j') ||
                      position == letterKey('c'))) {
            return true;
        }
    }
    // History, the address bar and closing the window.
    if (alternate && !control) {
        return position == left || position == right || position == home ||
               position == letterKey('d') || position == functionKey(4);
    }
    return false;
}

}  // namespace crescent::web
