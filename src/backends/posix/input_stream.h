// Standard input read a byte at a time, without ever blocking the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace crescent::posix {

// How long one wait for input may last before the window is looked after again, in ms.
inline constexpr int inputWaitSlice = 5;

// Waits for the next byte of standard input in slices of `inputWaitSlice`, calling
// `keepWaiting` between slices (to keep the window alive); returns nothing at the end of the
// input, on a read error, or as soon as `keepWaiting` returns false.
std::optional<std::uint8_t> awaitInputByte(const std::function<bool()>& keepWaiting);

}  // namespace crescent::posix
