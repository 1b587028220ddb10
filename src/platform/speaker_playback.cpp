#include "platform/speaker_playback.h"

namespace crescent::platform {

SpeakerPlayback::SpeakerPlayback(int sampleRate, std::int64_t latency, std::int64_t guard)
    : renderer_(timeline_, sampleRate), latency_(latency), guard_(guard) {}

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

}  // namespace crescent::platform
