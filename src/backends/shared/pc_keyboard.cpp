#include "backends/shared/pc_keyboard.h"

#include <array>

namespace crescent::shared {

namespace {

using Entry = std::optional<KeyEntry>;

// Which lock key turns the meaning of Shift round for a key.
enum class Lock : std::uint8_t { none, caps, num };

struct KeyRow {
    KeyPosition key;
    Lock lock;
    Entry plain;
    Entry shifted;
    Entry control;
    Entry alternate;
};

constexpr Entry none = std::nullopt;

constexpr Entry character(std::uint8_t code, std::uint8_t scan) {
    return KeyEntry{code, scan};
}

// Keys without a character of their own are queued with character 0 and their scan code.
constexpr Entry extended(std::uint8_t scan) {
    return KeyEntry{0, scan};
}

// The separate cursor and editing keys of the extended keyboard carry the marker 224, so a
// program can tell them from their twins on the numeric keypad.
constexpr Entry separate(std::uint8_t scan) {
    return KeyEntry{224, scan};
}

constexpr KeyRow letter(char lower, std::uint8_t scan) {
    const auto code = static_cast<std::uint8_t>(lower);
    return {letterKey(lower),
            Lock::caps,
            character(code, scan),
            character(static_cast<std::uint8_t>(code - 32), scan),
            character(static_cast<std::uint8_t>(code - 'a' + 1), scan),
            extended(scan)};
}

// F1 to F10 are one run of scan codes with their Shift, Ctrl and Alt forms in runs of ten
// further on; F11 and F12 came later and have theirs in twos.
constexpr KeyRow functionRow(int number) {
    const bool early = number <= 10;
    const int offset = early ? number - 1 : number - 11;
    // Plain, Shift, Ctrl and Alt: the first scan code of each run.
    const std::array<int, 4> runs = early ? std::array<int, 4>{0x3B, 0x54, 0x5E, 0x68}
                                          : std::array<int, 4>{0x85, 0x87, 0x89, 0x8B};
    auto form = [&](int run) { return extended(static_cast<std::uint8_t>(runs[run] + offset)); };
    return {functionKey(number), Lock::none, form(0), form(1), form(2), form(3)};
}

// A keypad key that is a digit (or the point) under Num Lock and a cursor or editing key
// without it. Alt with keypad digits composes a character code on the PC; that is not offered.
constexpr KeyRow keypad(KeyPosition key, char digit, std::uint8_t scan, std::uint8_t ctrlScan) {
    return {key,
            Lock::num,
            extended(scan),
            character(static_cast<std::uint8_t>(digit), scan),
            extended(ctrlScan),
            none};
}

constexpr KeyRow separateKey(KeyPosition key, std::uint8_t scan, std::uint8_t ctrlScan,
                             std::uint8_t altScan) {
    return {key, Lock::none, separate(scan), separate(scan), separate(ctrlScan), extended(altScan)};
}

// The number row and the punctuation keys: their character, shifted character, Ctrl form (a
// control character where the PC has one, Ctrl+2 an extended key) and Alt form.
constexpr KeyRow symbolKey(KeyPosition key, char plain, char shifted, std::uint8_t scan,
                           Entry control, std::uint8_t altScan) {
    return {key,
            Lock::none,
            character(static_cast<std::uint8_t>(plain), scan),
            character(static_cast<std::uint8_t>(shifted), scan),
            control,
            extended(altScan)};
}

constexpr auto keyTable = std::to_array<KeyRow>({
    {KeyPosition::escape, Lock::none, character(27, 0x01), character(27, 0x01), character(27, 0x01),
     extended(0x01)},
    symbolKey(digitKey(1), '1', '!', 0x02, none, 0x78),
    symbolKey(digitKey(2), '2', '@', 0x03, extended(0x03), 0x79),
    symbolKey(digitKey(3), '3', '#', 0x04, none, 0x7A),
    symbolKey(digitKey(4), '4', '$', 0x05, none, 0x7B),
    symbolKey(digitKey(5), '5', '%', 0x06, none, 0x7C),
    symbolKey(digitKey(6), '6', '^', 0x07, character(30, 0x07), 0x7D),
    symbolKey(digitKey(7), '7', '&', 0x08, none, 0x7E),
    symbolKey(digitKey(8), '8', '*', 0x09, none, 0x7F),
    symbolKey(digitKey(9), '9', '(', 0x0A, none, 0x80),
    symbolKey(digitKey(0), '0', ')', 0x0B, none, 0x81),
    symbolKey(KeyPosition::minus, '-', '_', 0x0C, character(31, 0x0C), 0x82),
    symbolKey(KeyPosition::equals, '=', '+', 0x0D, none, 0x83),
    {KeyPosition::backspace, Lock::none, character(8, 0x0E), character(8, 0x0E),
     character(127, 0x0E), extended(0x0E)},
    {KeyPosition::tab, Lock::none, character(9, 0x0F), extended(0x0F), extended(0x94),
     extended(0xA5)},
    letter('q', 0x10),
    letter('w', 0x11),
    letter('e', 0x12),
    letter('r', 0x13),
    letter('t', 0x14),
    letter('y', 0x15),
    letter('u', 0x16),
    letter('i', 0x17),
    letter('o', 0x18),
    letter('p', 0x19),
    symbolKey(KeyPosition::leftBracket, '[', '{', 0x1A, character(27, 0x1A), 0x1A),
    symbolKey(KeyPosition::rightBracket, ']', '}', 0x1B, character(29, 0x1B), 0x1B),
    {KeyPosition::enter, Lock::none, character(13, 0x1C), character(13, 0x1C), character(10, 0x1C),
     extended(0x1C)},
    letter('a', 0x1E),
    letter('s', 0x1F),
    letter('d', 0x20),
    letter('f', 0x21),
    letter('g', 0x22),
    letter('h', 0x23),
    letter('j', 0x24),
    letter('k', 0x25),
    letter('l', 0x26),
    symbolKey(KeyPosition::semicolon, ';', ':', 0x27, none, 0x27),
    symbolKey(KeyPosition::apostrophe, '\'', '"', 0x28, none, 0x28),
    symbolKey(KeyPosition::grave, '`', '~', 0x29, none, 0x29),
    symbolKey(KeyPosition::backslash, '\\', '|', 0x2B, character(28, 0x2B), 0x2B),
    // Keyboards with an ISO layout report the key beside Enter under this name.
    symbolKey(KeyPosition::nonUsHash, '\\', '|', 0x2B, character(28, 0x2B), 0x2B),
    letter('z', 0x2C),
    letter('x', 0x2D),
    letter('c', 0x2E),
    letter('v', 0x2F),
    letter('b', 0x30),
    letter('n', 0x31),
    letter('m', 0x32),
    symbolKey(KeyPosition::comma, ',', '<', 0x33, none, 0x33),
    symbolKey(KeyPosition::period, '.', '>', 0x34, none, 0x34),
    symbolKey(KeyPosition::slash, '/', '?', 0x35, none, 0x35),
    {KeyPosition::space, Lock::none, character(' ', 0x39), character(' ', 0x39),
     character(' ', 0x39), character(' ', 0x39)},
    // The 102nd key of the extended keyboard, between the left Shift and Z.
    symbolKey(KeyPosition::nonUsBackslash, '\\', '|', 0x56, none, 0x56),
    functionRow(1),
    functionRow(2),
    functionRow(3),
    functionRow(4),
    functionRow(5),
    functionRow(6),
    functionRow(7),
    functionRow(8),
    functionRow(9),
    functionRow(10),
    functionRow(11),
    functionRow(12),
    // Print Screen on its own prints the screen and queues nothing; with Ctrl it is a key.
    {KeyPosition::printScreen, Lock::none, none, none, extended(0x72), none},
    // Ctrl+Pause is Ctrl+Break, which queues the entry of character 0 and scan code 0.
    {KeyPosition::pause, Lock::none, none, none, extended(0x00), none},
    separateKey(KeyPosition::insert, 0x52, 0x92, 0xA2),
    separateKey(KeyPosition::home, 0x47, 0x77, 0x97),
    separateKey(KeyPosition::pageUp, 0x49, 0x84, 0x99),
    separateKey(KeyPosition::deleteKey, 0x53, 0x93, 0xA3),
    separateKey(KeyPosition::end, 0x4F, 0x75, 0x9F),
    separateKey(KeyPosition::pageDown, 0x51, 0x76, 0xA1),
    separateKey(KeyPosition::up, 0x48, 0x8D, 0x98),
    separateKey(KeyPosition::left, 0x4B, 0x73, 0x9B),
    separateKey(KeyPosition::down, 0x50, 0x91, 0xA0),
    separateKey(KeyPosition::right, 0x4D, 0x74, 0x9D),
    keypad(keypadDigitKey(7), '7', 0x47, 0x77),
    keypad(keypadDigitKey(8), '8', 0x48, 0x8D),
    keypad(keypadDigitKey(9), '9', 0x49, 0x84),
    keypad(keypadDigitKey(4), '4', 0x4B, 0x73),
    keypad(keypadDigitKey(5), '5', 0x4C, 0x8F),
    keypad(keypadDigitKey(6), '6', 0x4D, 0x74),
    keypad(keypadDigitKey(1), '1', 0x4F, 0x75),
    keypad(keypadDigitKey(2), '2', 0x50, 0x91),
    keypad(keypadDigitKey(3), '3', 0x51, 0x76),
    keypad(keypadDigitKey(0), '0', 0x52, 0x92),
    keypad(KeyPosition::keypadPeriod, '.', 0x53, 0x93),
    {KeyPosition::keypadMinus, Lock::none, character('-', 0x4A), character('-', 0x4A),
     extended(0x8E), extended(0x4A)},
    {KeyPosition::keypadPlus, Lock::none, character('+', 0x4E), character('+', 0x4E),
     extended(0x90), extended(0x4E)},
    {KeyPosition::keypadMultiply, Lock::none, character('*', 0x37), character('*', 0x37),
     extended(0x96), extended(0x37)},
    // The keypad's slash and Enter are told from their main-keyboard twins by scan code E0.
    {KeyPosition::keypadDivide, Lock::none, character('/', 0xE0), character('/', 0xE0),
     extended(0x95), extended(0xA4)},
    {KeyPosition::keypadEnter, Lock::none, character(13, 0xE0), character(13, 0xE0),
     character(10, 0xE0), extended(0xA6)},
});

const KeyRow* findRow(KeyPosition key) {
    for (const KeyRow& row : keyTable) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

bool lockOn(Lock lock, KeyModifiers modifiers) {
    switch (lock) {
        case Lock::caps:
            return modifiers.capsLock;
        case Lock::num:
            return modifiers.numLock;
        case Lock::none:
            break;
    }
    return false;
}

}  // namespace

std::optional<KeyEntry> pcKeyEntry(KeyPosition position, KeyModifiers modifiers) {
    const KeyRow* row = findRow(position);
    if (row == nullptr) return std::nullopt;
    if (modifiers.alternate) return row->alternate;
    if (modifiers.control) return row->control;
    return modifiers.shift != lockOn(row->lock, modifiers) ? row->shifted : row->plain;
}

}  // namespace crescent::shared
