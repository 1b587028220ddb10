// The speaker heard in real time: the tone engine's timeline of changes, rendered a fixed
// latency behind the wall clock on which the engine counts its periods.
#pragma once

#include <cstdint>
#include <span>

#include "sound/speaker_timeline.h"
#include "sound/square_wave.h"

namespace crescent::realtime {

// Sample k of the stream is the speaker at wall time (k / rate - latency), counted from the
// first block asked for. The engine never waits for the sound, so a device that stalls or
// asks for blocks unevenly changes what is heard and nothing else.
class SpeakerPlayback {
public:
    // For a sound device at `sampleRate` that asks for blocks of `blockFrames` samples.
    SpeakerPlayback(int sampleRate, int blockFrames);
    SpeakerPlayback(const SpeakerPlayback&) = delete;
    SpeakerPlayback& operator=(const SpeakerPlayback&) = delete;

    // The show's side: the speaker's next change. A full ring means the sound has stopped
    // being taken: the change is not heard.
    void change(const platform::SpeakerChange& change) { timeline_.push(change); }

    // The sound's side: the next `samples.size()` samples, when the wall clock stands at sample
    // `now` of the stream's rate.
    void fill(std::span<std::int16_t> samples, std::int64_t now);

private:
    SpeakerTimeline timeline_;
    SquareWaveRenderer renderer_;
    const std::int64_t latency_;  // samples
    const std::int64_t guard_;    // samples
    bool anchored_ = false;
    std::int64_t delay_ = 0;
};

}  // namespace crescent::realtime
