/*
 * Turns a run of terminal input bytes into key presses in the order they arrived. A single cursor
 * moves through the bytes: plain ones go through the character tables, while an Escape hands the
 * cursor to a reader for its kind of sequence, which leaves it just past what it used. Modifiers
 * come from the character itself, from an Escape before it or from a sequence's second parameter.
 * Bytes that name no key add nothing to the result.
 */
#include "backends/terminal/terminal_keys.h"

#include <optional>
#include <string_view>

namespace crescent::terminal {

namespace {

using shared::KeyModifiers;
using shared::KeyPosition;
using shared::KeyPress;

constexpr std::uint8_t escape = 0x1B;

struct Key {
    KeyPosition position;
    bool shift;
};

// The US layout's signs, unshifted and shifted, at their positions.
constexpr std::string_view unshiftedSigns = "-=[]\\;'`,./";
constexpr std::string_view shiftedSigns = "_+{}|:\"~<>?";
// All three tables share one index, so their order must stay in step: ':' is at 5 in the shifted
// signs, which gives the semicolon key with Shift.
constexpr KeyPosition signPositions[] = {
    KeyPosition::minus,        KeyPosition::equals,    KeyPosition::leftBracket,
    KeyPosition::rightBracket, KeyPosition::backslash, KeyPosition::semicolon,
    KeyPosition::apostrophe,   KeyPosition::grave,     KeyPosition::comma,
    KeyPosition::period,       KeyPosition::slash};
// Shift with the digits 1 to 9 and 0.
constexpr std::string_view shiftedDigits = "!@#$%^&*()";

std::optional<Key> keyOfCharacter(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return Key{shared::letterKey(static_cast<char>(c)), false};
    if (c >= 'A' && c <= 'Z') return Key{shared::letterKey(static_cast<char>(c - 'A' + 'a')), true};
    if (c >= '0' && c <= '9') return Key{shared::digitKey(c - '0'), false};
    switch (c) {
        case ' ':
            return Key{KeyPosition::space, false};
        case '\r':
        case '\n':
            return Key{KeyPosition::enter, false};
        case '\t':
            return Key{KeyPosition::tab, false};
        case 0x7F:
        case 0x08:
            return Key{KeyPosition::backspace, false};
        default:
            break;
    }
    if (const std::size_t i = unshiftedSigns.find(static_cast<char>(c));
        i != std::string_view::npos)
        return Key{signPositions[i], false};
    if (const std::size_t i = shiftedSigns.find(static_cast<char>(c)); i != std::string_view::npos)
        return Key{signPositions[i], true};
    // The digits start at 1 and end with 0, hence the remainder: '!' at index 0 gives 1, ')' at
    // index 9 gives 10 % 10 = 0.
    if (const std::size_t i = shiftedDigits.find(static_cast<char>(c)); i != std::string_view::npos)
        return Key{shared::digitKey(static_cast<int>((i + 1) % 10)), true};
    // NUL and bytes from 0x80 up end here, so a character outside ASCII presses nothing.
    return std::nullopt;
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
KeyModifiers modifiersOf(int parameter) {
    // A parameter of 0 or 1 means no modifiers. For 6 the bits are 5, Shift and Ctrl.
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return {.shift = (bits & 1) != 0, .control = (bits & 4) != 0, .alternate = (bits & 2) != 0};
}

// The final byte of CSI or SS3 without a number: arrows, Home, End, F1 to F4.
std::optional<KeyPosition> keyOfFinal(std::uint8_t final) {
    switch (final) {
        case 'A':
            return KeyPosition::up;
        case 'B':
            return KeyPosition::down;
        case 'C':
            return KeyPosition::right;
        case 'D':
            return KeyPosition::left;
        case 'H':
            return KeyPosition::home;
        case 'F':
            return KeyPosition::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return shared::functionKey(final - 'P' + 1);
        default:
            return std::nullopt;
    }
}

// CSI number ~: the editing keys and F1 to F12.
std::optional<KeyPosition> keyOfTilde(int number) {
    switch (number) {
        case 1:
        case 7:
            return KeyPosition::home;
        case 2:
            return KeyPosition::insert;
        case 3:
            return KeyPosition::deleteKey;
        case 4:
        case 8:
            return KeyPosition::end;
        case 5:
            return KeyPosition::pageUp;
        case 6:
            return KeyPosition::pageDown;
        default:
            break;
    }
    // VT220 numbers F1 to F5 11 to 15, F6 to F10 17 to 21, F11 and F12 23 and 24.
    if (number >= 11 && number <= 15) return shared::functionKey(number - 10);
    // The numbering skips 16 and 22, so the offset grows by one after each gap: 17 - 11 = 6, 23 -
    // 12 = 11.
    if (number >= 17 && number <= 21) return shared::functionKey(number - 11);
    if (number >= 23 && number <= 24) return shared::functionKey(number - 12);
    return std::nullopt;
}

// Serves one pass over one run of bytes, which it views without owning.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::vector<KeyPress> read() {
        while (at_ < bytes_.size()) {
            // The cursor moves on before the byte is handled, so the loop advances even when a
            // byte means nothing.
            const std::uint8_t c = bytes_[at_++];
            if (c == escape) {
                readEscape();
            } else {
                character(c, {});
            }
        }
        return presses_;
    }

private:
    void press(KeyPosition position, KeyModifiers modifiers) {
        presses_.push_back({position, modifiers, shared::KeyRepeat::pressed});
    }

    void character(std::uint8_t c, KeyModifiers modifiers) {
        // Ctrl+S holds a terminal's output: here it holds the show.
        if (c == 0x13) return press(KeyPosition::pause, modifiers);
        // Control bytes are a letter's place in the alphabet: 0x03 gives 'c' with Ctrl. Tab, CR,
        // LF and backspace share their bytes with Ctrl+I, M, J and H, and are left to be read as
        // their own keys.
        if (c >= 0x01 && c <= 0x1A && c != '\t' && c != '\r' && c != '\n' && c != 0x08) {
            modifiers.control = true;
            return press(shared::letterKey(static_cast<char>(c - 1 + 'a')), modifiers);
        }
        if (const std::optional<Key> key = keyOfCharacter(c)) {
            // Shift is added to the modifiers passed in, so Escape then 'A' gives Alt and Shift
            // together.
            modifiers.shift = modifiers.shift || key->shift;
            press(key->position, modifiers);
        }
    }

    void readEscape() {
        if (at_ == bytes_.size()) return press(KeyPosition::escape, {});
        const std::uint8_t next = bytes_[at_++];
        if (next == '[') return readCsi();
        if (next == 'O') return readSs3();
        if (next == '_' || next == 'P' || next == ']') return skipString();
        if (next == escape) {
            press(KeyPosition::escape, {});
            // The second Escape is put back because it may begin a sequence of its own: ESC ESC [
            // A reads as Escape, then Up.
            --at_;
            return;
        }
        character(next, {.alternate = true});
    }

    void readCsi() {
        // The second parameter starts at 1, no modifiers, for sequences that leave it out, as ESC
        // [ A does.
        int parameters[2] = {0, 1};
        int count = 0;
        bool privateSequence = false;
        while (at_ < bytes_.size()) {
            const std::uint8_t c = bytes_[at_++];
            if (c >= '0' && c <= '9') {
                if (count == 0) count = 1;
                // Parameters past the second are read over but not stored, which keeps the index
                // inside the array.
                if (count <= 2) parameters[count - 1] = parameters[count - 1] * 10 + (c - '0');
            } else if (c == ';') {
                if (count == 0) count = 1;
                ++count;
                // The default 1 must go before digits are added, or the 5 of ESC [ 1 ; 5 C would
                // become 15. With 5 the bits are 4: Ctrl with Right.
                if (count == 2) parameters[1] = 0;
            } else if (c == '?' || c == '>' || c == '<' || c == '=') {
                privateSequence = true;
            } else if (c >= 0x40 && c <= 0x7E) {
                // Checked only at the final byte, so the whole answer is consumed and none of it
                // is read as typed characters.
                if (privateSequence) return;
                const KeyModifiers modifiers = modifiersOf(parameters[1]);
                const std::optional<KeyPosition> position =
                    c == '~' ? keyOfTilde(parameters[0]) : keyOfFinal(c);
                if (position) press(*position, modifiers);
                return;
            }
        }
    }

    void readSs3() {
        if (at_ == bytes_.size()) return;
        if (const std::optional<KeyPosition> position = keyOfFinal(bytes_[at_++]))
            press(*position, {});
    }

    // An answer of the terminal's, up to its string terminator (ESC \ or BEL).
    void skipString() {
        while (at_ < bytes_.size()) {
            const std::uint8_t c = bytes_[at_++];
            if (c == 0x07) return;
            // An Escape without a backslash after it does not end the string. If no terminator
            // comes, the rest of the bytes are skipped.
            if (c == escape && at_ < bytes_.size() && bytes_[at_] == '\\') {
                ++at_;
                return;
            }
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::vector<KeyPress> presses_;
};

}  // namespace

// Each call starts a new Reader, so nothing carries over from one run of bytes to the next.
std::vector<shared::KeyPress> keyPressesOf(std::span<const std::uint8_t> bytes) {
    return Reader(bytes).read();
}

}  // namespace crescent::terminal
