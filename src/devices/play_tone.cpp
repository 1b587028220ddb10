#include <cmath>

#include "devices/rounding.h"
#include "devices/tone_engine.h"
#include "failure/run_failure.h"
#include "platform/platform.h"

namespace crescent {

namespace {

constexpr std::int32_t longestDuration = 65535;  // ticks
constexpr std::int32_t largestCount = 65535;     // the 16-bit limit of u and of n
constexpr std::int16_t lowestFrequency = 37;     // the lowest whose divisor fits in 16 bits
// The divisor of a rest: about 66288 Hz, a tone far above hearing that occupies the queue
// like any other.
constexpr std::uint16_t restDivisor = 18;
constexpr std::uint8_t toneKind = 1;

std::uint16_t heldTo16Bits(std::int32_t count) {
    return static_cast<std::uint16_t>(count > largestCount ? largestCount : count);
}

std::uint16_t divisorOf(std::int16_t frequency, CallSite site) {
    if (frequency == 0) return restDivisor;
    if (frequency < lowestFrequency) raiseFailure(FailureCode::illegalFunctionCall, site);
    return static_cast<std::uint16_t>(platform::timerClockHz / frequency);
}

}  // namespace

std::uint16_t toneUnits(float duration) {
    // 22 units of a tick; the product of a single and 22 is exact in double precision.
    return heldTo16Bits(roundToLong(static_cast<double>(duration) * 22.0));
}

std::uint16_t tonePeriods(std::uint16_t units) {
    return heldTo16Bits(units + units / 2);
}

void playTone(ToneEngine& engine, std::int16_t frequency, float duration, CallSite site) {
    // The sign bit decides, so -0 fails rather than stopping the sound.
    if (std::signbit(duration)) raiseFailure(FailureCode::illegalFunctionCall, site);
    if (duration == 0.0f) {
        engine.stopTones();
        return;
    }
    if (roundToLong(duration, site) > longestDuration) {
        raiseFailure(FailureCode::illegalFunctionCall, site);
    }
    const std::uint16_t units = toneUnits(duration);
    if (units == 0) return;
    // Hold the show back until at most one entry waits and the sounding tone is in its last
    // period, so it never runs more than two tones ahead of what is heard.
    engine.catchUp();
    while (engine.pending() >= 2 || engine.remaining() >= 2) engine.waitOnePeriod();
    // The wait above leaves at most one entry queued; this one guards the ring itself.
    while (engine.queueFull()) engine.waitOnePeriod();
    const std::uint16_t divisor = divisorOf(frequency, site);
    engine.append(ToneEntry{toneKind, tonePeriods(units), divisor});
}

}  // namespace crescent
