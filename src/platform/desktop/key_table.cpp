#include "platform/desktop/key_table.h"

#include <array>

namespace crescent::platform {

namespace {

using Entry = std::optional<KeyEntry>;

// Which lock key turns the meaning of Shift round for a key.
enum class Lock : std::uint8_t { none, caps, num };

struct KeyRow {
    SDL_Scancode key;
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
    return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a')),
            Lock::caps,
            character(code, scan),
            character(static_cast<std::uint8_t>(code - 32), scan),
            character(static_cast<std::uint8_t>(code - 'a' + 1), scan),
            extended(scan)};
}

// F1 to F10 are one run of scan codes with their Shift, Ctrl and Alt forms in runs of ten
// further on; F11 and F12 came later and have theirs in twos.
constexpr KeyRow functionKey(int number) {
    const bool early = number <= 10;
    const auto key = static_cast<SDL_Scancode>(early ? SDL_SCANCODE_F1 + (number - 1)
                                                     : SDL_SCANCODE_F11 + (number - 11));
    const int offset = early ? number - 1 : number - 11;
    // Plain, Shift, Ctrl and Alt: the first scan code of each run.
    const std::array<int, 4> runs = early ? std::array<int, 4>{0x3B, 0x54, 0x5E, 0x68}
                                          : std::array<int, 4>{0x85, 0x87, 0x89, 0x8B};
    auto form = [&](int run) { return extended(static_cast<std::uint8_t>(runs[run] + offset)); };
    return {key, Lock::none, form(0), form(1), form(2), form(3)};
}

// A keypad key that is a digit (or the point) under Num Lock and a cursor or editing key
// without it. Alt with keypad digits composes a character code on the PC; that is not offered.
constexpr KeyRow keypad(SDL_Scancode key, char digit, std::uint8_t scan, std::uint8_t ctrlScan) {
    return {key,
            Lock::num,
            extended(scan),
            character(static_cast<std::uint8_t>(digit), scan),
            extended(ctrlScan),
            none};
}

constexpr KeyRow separateKey(SDL_Scancode key, std::uint8_t scan, std::uint8_t ctrlScan,
                             std::uint8_t altScan) {
    return {key, Lock::none, separate(scan), separate(scan), separate(ctrlScan), extended(altScan)};
}

// The number row and the punctuation keys: their character, shifted character, Ctrl form (a
// control character where the PC has one, Ctrl+2 an extended key) and Alt form.
constexpr KeyRow symbolKey(SDL_Scancode key, char plain, char shifted, std::uint8_t scan,
                           Entry control, std::uint8_t altScan) {
    return {key,
            Lock::none,
            character(static_cast<std::uint8_t>(plain), scan),
            character(static_cast<std::uint8_t>(shifted), scan),
            control,
            extended(altScan)};
}

constexpr auto keyTable = std::to_array<KeyRow>({
    {SDL_SCANCODE_ESCAPE, Lock::none, character(27, 0x01), character(27, 0x01), character(27, 0x01),
     extended(0x01)},
    symbolKey(SDL_SCANCODE_1, '1', '!', 0x02, none, 0x78),
    symbolKey(SDL_SCANCODE_2, '2', '@', 0x03, extended(0x03), 0x79),
    symbolKey(SDL_SCANCODE_3, '3', '#', 0x04, none, 0x7A),
    symbolKey(SDL_SCANCODE_4, '4', '$', 0x05, none, 0x7B),
    symbolKey(SDL_SCANCODE_5, '5', '%', 0x06, none, 0x7C),
    symbolKey(SDL_SCANCODE_6, '6', '^', 0x07, character(30, 0x07), 0x7D),
    symbolKey(SDL_SCANCODE_7, '7', '&', 0x08, none, 0x7E),
    symbolKey(SDL_SCANCODE_8, '8', '*', 0x09, none, 0x7F),
    symbolKey(SDL_SCANCODE_9, '9', '(', 0x0A, none, 0x80),
    symbolKey(SDL_SCANCODE_0, '0', ')', 0x0B, none, 0x81),
    symbolKey(SDL_SCANCODE_MINUS, '-', '_', 0x0C, character(31, 0x0C), 0x82),
    symbolKey(SDL_SCANCODE_EQUALS, '=', '+', 0x0D, none, 0x83),
    {SDL_SCANCODE_BACKSPACE, Lock::none, character(8, 0x0E), character(8, 0x0E),
     character(127, 0x0E), extended(0x0E)},
    {SDL_SCANCODE_TAB, Lock::none, character(9, 0x0F), extended(0x0F), extended(0x94),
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
    symbolKey(SDL_SCANCODE_LEFTBRACKET, '[', '{', 0x1A, character(27, 0x1A), 0x1A),
    symbolKey(SDL_SCANCODE_RIGHTBRACKET, ']', '}', 0x1B, character(29, 0x1B), 0x1B),
    {SDL_SCANCODE_RETURN, Lock::none, character(13, 0x1C), character(13, 0x1C), character(10, 0x1C),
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
    symbolKey(SDL_SCANCODE_SEMICOLON, ';', ':', 0x27, none, 0x27),
    symbolKey(SDL_SCANCODE_APOSTROPHE, '\'', '"', 0x28, none, 0x28),
    symbolKey(SDL_SCANCODE_GRAVE, '`', '~', 0x29, none, 0x29),
    symbolKey(SDL_SCANCODE_BACKSLASH, '\\', '|', 0x2B, character(28, 0x2B), 0x2B),
    // Keyboards with an ISO layout report the key beside Enter under this name.
    symbolKey(SDL_SCANCODE_NONUSHASH, '\\', '|', 0x2B, character(28, 0x2B), 0x2B),
    letter('z', 0x2C),
    letter('x', 0x2D),
    letter('c', 0x2E),
    letter('v', 0x2F),
    letter('b', 0x30),
    letter('n', 0x31),
    letter('m', 0x32),
    symbolKey(SDL_SCANCODE_COMMA, ',', '<', 0x33, none, 0x33),
    symbolKey(SDL_SCANCODE_PERIOD, '.', '>', 0x34, none, 0x34),
    symbolKey(SDL_SCANCODE_SLASH, '/', '?', 0x35, none, 0x35),
    {SDL_SCANCODE_SPACE, Lock::none, character(' ', 0x39), character(' ', 0x39),
     character(' ', 0x39), character(' ', 0x39)},
    // The 102nd key of the extended keyboard, between the left Shift and Z.
    symbolKey(SDL_SCANCODE_NONUSBACKSLASH, '\\', '|', 0x56, none, 0x56),
    functionKey(1),
    functionKey(2),
    functionKey(3),
    functionKey(4),
    functionKey(5),
    functionKey(6),
    functionKey(7),
    functionKey(8),
    functionKey(9),
    functionKey(10),
    functionKey(11),
    functionKey(12),
    // Print Screen on its own prints the screen and queues nothing; with Ctrl it is a key.
    {SDL_SCANCODE_PRINTSCREEN, Lock::none, none, none, extended(0x72), none},
    // Ctrl+Pause is Ctrl+Break, which queues the entry of character 0 and scan code 0.
    {SDL_SCANCODE_PAUSE, Lock::none, none, none, extended(0x00), none},
    separateKey(SDL_SCANCODE_INSERT, 0x52, 0x92, 0xA2),
    separateKey(SDL_SCANCODE_HOME, 0x47, 0x77, 0x97),
    separateKey(SDL_SCANCODE_PAGEUP, 0x49, 0x84, 0x99),
    separateKey(SDL_SCANCODE_DELETE, 0x53, 0x93, 0xA3),
    separateKey(SDL_SCANCODE_END, 0x4F, 0x75, 0x9F),
    separateKey(SDL_SCANCODE_PAGEDOWN, 0x51, 0x76, 0xA1),
    separateKey(SDL_SCANCODE_UP, 0x48, 0x8D, 0x98),
    separateKey(SDL_SCANCODE_LEFT, 0x4B, 0x73, 0x9B),
    separateKey(SDL_SCANCODE_DOWN, 0x50, 0x91, 0xA0),
    separateKey(SDL_SCANCODE_RIGHT, 0x4D, 0x74, 0x9D),
    keypad(SDL_SCANCODE_KP_7, '7', 0x47, 0x77),
    keypad(SDL_SCANCODE_KP_8, '8', 0x48, 0x8D),
    keypad(SDL_SCANCODE_KP_9, '9', 0x49, 0x84),
    keypad(SDL_SCANCODE_KP_4, '4', 0x4B, 0x73),
    keypad(SDL_SCANCODE_KP_5, '5', 0x4C, 0x8F),
    keypad(SDL_SCANCODE_KP_6, '6', 0x4D, 0x74),
    keypad(SDL_SCANCODE_KP_1, '1', 0x4F, 0x75),
    keypad(SDL_SCANCODE_KP_2, '2', 0x50, 0x91),
    keypad(SDL_SCANCODE_KP_3, '3', 0x51, 0x76),
    keypad(SDL_SCANCODE_KP_0, '0', 0x52, 0x92),
    keypad(SDL_SCANCODE_KP_PERIOD, '.', 0x53, 0x93),
    {SDL_SCANCODE_KP_MINUS, Lock::none, character('-', 0x4A), character('-', 0x4A), extended(0x8E),
     extended(0x4A)},
    {SDL_SCANCODE_KP_PLUS, Lock::none, character('+', 0x4E), character('+', 0x4E), extended(0x90),
     extended(0x4E)},
    {SDL_SCANCODE_KP_MULTIPLY, Lock::none, character('*', 0x37), character('*', 0x37),
     extended(0x96), extended(0x37)},
    // The keypad's slash and Enter are told from their main-keyboard twins by scan code E0.
    {SDL_SCANCODE_KP_DIVIDE, Lock::none, character('/', 0xE0), character('/', 0xE0), extended(0x95),
     extended(0xA4)},
    {SDL_SCANCODE_KP_ENTER, Lock::none, character(13, 0xE0), character(13, 0xE0),
     character(10, 0xE0), extended(0xA6)},
});

const KeyRow* findRow(SDL_Scancode key) {
    for (const KeyRow& row : keyTable) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

bool lockOn(Lock lock, std::uint16_t modifiers) {
    switch (lock) {
        case Lock::caps:
            return (modifiers & KMOD_CAPS) != 0;
        case Lock::num:
            return (modifiers & KMOD_NUM) != 0;
        case Lock::none:
            break;
    }
    return false;
}

}  // namespace

std::optional<KeyEntry> pcKeyEntry(SDL_Scancode key, std::uint16_t modifiers) {
    const KeyRow* row = findRow(key);
    if (row == nullptr) return std::nullopt;
    if ((modifiers & KMOD_ALT) != 0) return row->alternate;
    if ((modifiers & KMOD_CTRL) != 0) return row->control;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    return shift != lockOn(row->lock, modifiers) ? row->shifted : row->plain;
}

bool isFullscreenToggle(SDL_Scancode key, std::uint16_t modifiers) {
    return (modifiers & KMOD_ALT) != 0 &&
           (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER);
}

}  // namespace crescent::platform
