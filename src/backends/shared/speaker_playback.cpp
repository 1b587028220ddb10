#include "backends/shared/speaker_playback.h"

namespace crescent::shared {

namespace {

// Beyond the two blocks a device may ask for at once, this much time is left for the show to
// run the engine's next period and hand its change over: its wakes are late by a millisecond
// or two, and a busy moment may cost a few more.
constexpr std::int64_t latencyMarginMs = 25;

}  // namespace

SpeakerPlayback::SpeakerPlayback(int sampleRate, int blockFrames)
    : renderer_(timeline_, sampleRate) {
    renderer_.playLive(2 * std::int64_t{blockFrames} +
                       std::int64_t{sampleRate} * latencyMarginMs / 1000);
}

}  // namespace crescent::shared
