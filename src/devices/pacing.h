// The pace of the show: what each operation would have cost on a nominal classic PC.
//
// On a modern machine the whole show, tones aside, takes milliseconds. Every service charges
// its cost here after doing its work, so the desktop can hold the show back to a watchable
// speed and the headless clock can time it; what is drawn never depends on it.
#pragma once

#include <cstdint>

#include "devices/tone_engine.h"
#include "platform/platform.h"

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

class Pacer {
public:
    // Costs are gathered and handed to the clock a millisecond at a time: the single-pixel
    // services come 64,000 to a picture, and a millisecond is below what a viewer, a video
    // frame (1/70 s) or the tone engine (periods of 1.7 ms) can tell apart.
    static constexpr std::int64_t batch = 1000 * cost::microsecond;

    Pacer(platform::Clock& clock, ToneEngine& engine) : clock_(clock), engine_(engine) {}

    // A pacing point: once a batch has gathered, the clock takes it and the tone engine
    // catches up with the clock.
    void spend(std::int64_t nanoseconds) {
        pending_ += nanoseconds;
        if (pending_ >= batch) flush();
    }

    void flush() {
        clock_.spend(pending_);
        pending_ = 0;
        engine_.catchUp();
    }

private:
    platform::Clock& clock_;
    ToneEngine& engine_;
    std::int64_t pending_ = 0;
};

}  // namespace crescent
