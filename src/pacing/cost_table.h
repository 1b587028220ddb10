// The pace of the show: what each operation would cost on the nominal PC it is written for.
//
// On a modern machine the whole show, tones aside, takes milliseconds. Every service charges
// its cost after doing its work, so the desktop can hold the show back to a watchable speed
// and the headless clock can time it; what is drawn never depends on it.
#pragma once

#include <cstdint>

namespace crescent {

// Virtual nanoseconds per unit of work.
namespace cost {
inline constexpr std::int64_t microsecond = 1000;
inline constexpr std::int64_t paletteEntry = 4000 * microsecond;
inline constexpr std::int64_t paletteBlock = 4000 * microsecond;
inline constexpr std::int64_t modeSwitch = 20000 * microsecond;
inline constexpr std::int64_t clearScreen = 5000 * microsecond;
inline constexpr std::int64_t textCell = 400 * microsecond;
inline constexpr std::int64_t scroll = 5000 * microsecond;
inline constexpr std::int64_t drawingCall = 100 * microsecond;
inline constexpr std::int64_t linePixel = 2 * microsecond;
inline constexpr std::int64_t singlePixel = 30 * microsecond;
inline constexpr std::int64_t fillPixel = 2 * microsecond;
inline constexpr std::int64_t keyPoll = 20 * microsecond;
inline constexpr std::int64_t delayPass = 250 * microsecond;
}  // namespace cost

}  // namespace crescent
