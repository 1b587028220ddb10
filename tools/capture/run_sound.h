// The run's sound as the square-wave synthesis renders it from the speaker's changes, a
// stretch at a time: the one rendering behind both sound.wav and a video's sound track.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "backends/shared/speaker_timeline.h"
#include "backends/shared/square_wave.h"
#include "platform/platform.h"

namespace crescent::capture {

// The capture's sound, in sound.wav and in the videos: 48,000 samples a second, 16-bit mono.
inline constexpr int soundSampleRate = 48000;

class RunSound {
public:
    using Consumer = std::function<void(std::span<const std::int16_t>)>;

    // `changes` is the platform's record of every speaker change, which may still grow while
    // this renders it; it must outlive this object.
    explicit RunSound(const std::vector<platform::SpeakerChange>& changes);

    // Renders the samples from where the last call ended up to sample `end` (exclusive), in
    // blocks handed to `consume` in order. Precondition: every change that can affect them has
    // been recorded.
    void renderUntil(std::int64_t end, const Consumer& consume);

    std::int64_t samplesRendered() const { return renderer_.samplesRendered(); }

private:
    const std::vector<platform::SpeakerChange>& changes_;
    std::size_t changesTaken_ = 0;
    SpeakerTimeline timeline_;
    SquareWaveRenderer renderer_;
    std::vector<std::int16_t> block_;
};

}  // namespace crescent::capture
