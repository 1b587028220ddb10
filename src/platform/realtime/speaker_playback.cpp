#include "platform/realtime/speaker_playback.h"

namespace crescent::realtime {

namespace {

// Beyond the two blocks a device may ask for at once, this much time is left for the show to
// have run the engine's periods before they are rendered.
constexpr std::int64_t latencyMarginMs = 25;
// The rendering never comes closer than this to the wall clock: a period that recent may not
// have been run by the engine yet.
constexpr std::int64_t guardMs = 5;

}  // namespace

SpeakerPlayback::SpeakerPlayback(int sampleRate, int blockFrames)
    : renderer_(timeline_, sampleRate),
      latency_(2 * std::int64_t{blockFrames} + std::int64_t{sampleRate} * latencyMarginMs / 1000),
      guard_(std::int64_t{sampleRate} * guardMs / 1000) {}

void SpeakerPlayback::fill(std::span<std::int16_t> samples, std::int64_t now) {
    const std::int64_t rendered = renderer_.samplesRendered();
    // The end of this block on the engine's clock, in samples. A device that consumes faster
    // than the wall clock runs would in time catch up with periods not yet run; it is put back
    // to the latency (a one-time stretch of what sounds) rather than let sound go missing.
    const std::int64_t blockEnd = rendered - delay_ + static_cast<std::int64_t>(samples.size());
    if (!anchored_ || blockEnd > now - guard_) {
        delay_ = rendered - (now - latency_);
        renderer_.setDelay(delay_);
        anchored_ = true;
    }
    renderer_.render(samples);
}

}  // namespace crescent::realtime
