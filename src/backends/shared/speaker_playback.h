// The speaker heard in real time: the tone engine's timeline of changes, rendered a little
// behind the moment each sound's first change reaches the sound's side.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "backends/shared/speaker_timeline.h"
#include "backends/shared/square_wave.h"

namespace crescent::shared {

// The show's side pushes the engine's changes as it runs them; the sound's side renders them
// block by block, on its own thread or at its own pace. Every tone sounds exactly its periods
// in the order queued whatever either side does: a change that comes late, because the show
// stalled, woke late or was hidden, or because the device took its blocks in a burst, turns
// into a longer silence before the tone it starts, and the tones that follow it keep to it
// (the rule is SquareWaveRenderer::render's). A sound that starts out of silence is rendered a
// little after it is first seen, which is how long its followers have to arrive; a change
// that comes late makes that latency grow, up to a quarter of a second, so that a load which
// goes on costs one longer silence, and the latency comes back down when the engine has
// nothing queued.
class SpeakerPlayback {
public:
    // For a sound device at `sampleRate` that asks for blocks of `blockFrames` samples.
    SpeakerPlayback(int sampleRate, int blockFrames);
    SpeakerPlayback(const SpeakerPlayback&) = delete;
    SpeakerPlayback& operator=(const SpeakerPlayback&) = delete;

    // The show's side: the speaker's next change. A full ring means the sound has stopped
    // being taken: the change is not heard.
    void change(const platform::SpeakerChange& change) { timeline_.push(change); }

    // The sound's side: the next `samples.size()` samples.
    void fill(std::span<std::int16_t> samples) {
        lastBlock_ = renderer_.samplesRendered();
        renderer_.render(samples);
    }
    // The sound's side, between two `fill`s: the show stands still, or goes on where it stood
    // (SquareWaveRenderer::hold).
    void hold(bool held) { renderer_.hold(held); }
    // The sound's side, before the next `fill`: the device went without samples for a while
    // (see StallWatch), and plays the last block it was given only after its gap.
    void deviceStalled() { renderer_.deviceStalled(lastBlock_); }

    // What the sound's side did with the timeline: its latency and its breaks. Read on the
    // sound's side, or once it has stopped.
    const SquareWaveRenderer& renderer() const { return renderer_; }

    // The most the latency may grow to at `sampleRate`, in samples, above a floor of `floor`
    // (a device of large blocks, a screen saver's, starts above it and never goes lower).
    static std::int64_t latencyCap(int sampleRate, std::int64_t floor);

    // From now on the sound's side hands every event of its renderer over for a record
    // (SquareWaveRenderer::Event), for the show's side to take with `takeEvent`. Called before
    // the sound's side starts.
    void keepRecord() {
        events_.emplace(eventCapacity);
        renderer_.recordTo(&*events_);
    }
    // The oldest event not yet taken; nothing when none is waiting or no record is kept.
    std::optional<SquareWaveRenderer::Event> takeEvent() {
        if (!events_) return std::nullopt;
        const std::optional<SquareWaveRenderer::Event> event = events_->peek();
        if (event) events_->pop();
        return event;
    }

private:
    // Seconds of the chirps' events, however seldom the show's side takes them.
    static constexpr std::size_t eventCapacity = 4096;

    SpeakerTimeline timeline_;
    std::optional<SquareWaveRenderer::Events> events_;
    SquareWaveRenderer renderer_;
    std::int64_t lastBlock_ = 0;  // the first sample of the last block filled
};

}  // namespace crescent::shared
