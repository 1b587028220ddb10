// The result of one keyboard poll, and the little string handling the key check needs.
#pragma once

#include <array>
#include <cstdint>

namespace crescent {

// Empty (no key), one character code 1..255, or the pair (0, scan code) of an extended key.
class KeyString {
public:
    KeyString() = default;
    static KeyString ordinary(std::uint8_t character);
    static KeyString extended(std::uint8_t scanCode);

    int length() const { return length_; }
    bool empty() const { return length_ == 0; }
    std::uint8_t operator[](int index) const { return bytes_[static_cast<unsigned>(index)]; }

private:
    std::array<std::uint8_t, 2> bytes_{};
    std::uint8_t length_ = 0;
};

// The one-character string of `code` (0..255).
KeyString charString(std::uint8_t code);

// Same length and the same bytes in the same places.
bool equals(const KeyString& a, const KeyString& b);

}  // namespace crescent
