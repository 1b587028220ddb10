#include "backends/shared/speaker_playback.h"

#include <algorithm>

#include "backends/shared/show_pace.h"

namespace crescent::shared {

namespace {

// Beyond the two blocks a device may ask for at once, this much time is left for the show to
// run the engine's next period and hand its change over: its wakes are late by a millisecond
// or two, and a busy moment may cost a few more.
constexpr std::int64_t latencyMarginMs = 25;
// However late the show's changes come, the sound lags them by no more than the show may fall
// behind the wall clock: a quarter of a second is still heard as the show's own sound, and
// covers what a machine whose every core is busy makes a program wait.
constexpr std::int64_t mostLatency = ShowPace::debtLimit;  // ns

}  // namespace

SpeakerPlayback::SpeakerPlayback(int sampleRate, int blockFrames)
    : renderer_(timeline_, sampleRate) {
    const std::int64_t floor =
        2 * std::int64_t{blockFrames} + std::int64_t{sampleRate} * latencyMarginMs / 1000;
    renderer_.playLive({.floor = floor, .cap = latencyCap(sampleRate, floor)});
}

std::int64_t SpeakerPlayback::latencyCap(int sampleRate, std::int64_t floor) {
    return std::max(floor, std::int64_t{sampleRate} * mostLatency / 1'000'000'000);
}

}  // namespace crescent::shared
