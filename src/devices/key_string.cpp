/*
 * Builds one- and two-byte key strings and compares them by their stored length, not by a
 * terminator.
 */
#include "devices/key_string.h"

namespace crescent {

KeyString KeyString::ordinary(std::uint8_t character) {
    KeyString result;
    result.bytes_[0] = character;
    result.length_ = 1;
    return result;
}

KeyString KeyString::extended(std::uint8_t scanCode) {
    KeyString result;
    result.bytes_[0] = 0;
    result.bytes_[1] = scanCode;
    result.length_ = 2;
    return result;
}

KeyString charString(std::uint8_t code) {
    return KeyString::ordinary(code);
}

bool equals(const KeyString& a, const KeyString& b) {
    // Lengths come first: character 0 and the empty string hold the same bytes.
    if (a.length() != b.length()) return false;
    for (int i = 0; i < a.length(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace crescent
