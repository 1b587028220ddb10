// The speaker's sound: the timeline of speaker changes rendered as 16-bit mono samples.
//
// Sound is pulled, not pushed: the desktop's audio callback and the capture tool both ask for
// the next block of samples, and the renderer takes from the timeline whatever changes fall
// inside it. Every change lands on its exact period boundary, however the blocks are cut.
#pragma once

#include <cstdint>
#include <span>

#include "sound/speaker_timeline.h"

namespace crescent {

class SquareWaveRenderer {
public:
    // How far the wave's phase moves from one sample to the next: `cycles` per sample, and its
    // inverse, the samples per cycle.
    struct PhaseStep {
        double cycles = 0;
        double inverse = 0;
    };

    // The wave's peak, about 27% of full scale: a square wave carries all the power its peak
    // allows, and the show's ticks are shrill, so a moderate peak is loud enough.
    static constexpr int peakLevel = 9000;
    // A fundamental above this sounds as silence, which is what makes the rests' 66 kHz tone
    // (divisor 18) a rest: nobody hears it, so it is rendered as exact zeros.
    static constexpr std::int64_t audibleLimitHz = 20000;

    // `sampleRate` is in samples per second, 8000 to 384000.
    SquareWaveRenderer(SpeakerTimeline& timeline, int sampleRate);

    // Sample k of the stream (k counted from 0 over all calls) is the sound at time
    // (k - delaySamples) / sampleRate on the engine's clock, on which period p begins at
    // p x 2048 / 1193180 seconds. Called from the consuming side only.
    void setDelay(std::int64_t delaySamples) { delay_ = delaySamples; }

    // Renders the next `out.size()` samples, consuming every event that falls inside them. An
    // event whose period has already begun takes effect at once; with no event waiting the
    // sound simply goes on. Never waits and never allocates.
    void render(std::span<std::int16_t> out);

    std::int64_t samplesRendered() const { return rendered_; }

    // Sound starts and stops with a linear fade of this many samples (1.5 ms), beginning at
    // the boundary: a fade-in's first sample is already heard, a fade-out's last one is silent.
    // Out of silence the wave starts a quarter cycle in, in the middle of its high half; from
    // one pitch to the next it keeps its phase.
    int fadeSamples() const { return fadeSamples_; }

private:
    // The first sample of the stream at which an event of engine period `period` applies.
    std::int64_t firstSampleOf(std::int64_t period) const;
    void apply(std::uint16_t divisor);
    bool audible(std::uint16_t divisor) const;
    void synthesize(std::int16_t* out, std::int64_t count);

    SpeakerTimeline& timeline_;
    const std::int64_t sampleRate_;
    const int fadeSamples_;
    const double levelPerFadeStep_;
    std::int64_t delay_ = 0;
    std::int64_t rendered_ = 0;

    // The wave being rendered. Its phase is counted exactly, in units of 1 / (divisor x
    // sampleRate) of a cycle: each sample advances it by 1193180 units, and it wraps at
    // cycleUnits_, so a tone can sound for days without losing precision or drifting in pitch.
    std::uint16_t divisor_ = 0;
    std::int64_t cycleUnits_ = 1;
    std::int64_t phase_ = 0;
    double cyclesPerUnit_ = 1;
    PhaseStep step_;     // from this sample to the next
    PhaseStep arrived_;  // from the previous sample to this one, the old pitch's at a change

    // The fade: the gain is fadeStep_ / fadeSamples_, moving one step per sample towards full
    // while the speaker sounds an audible tone, towards zero otherwise.
    int fadeStep_ = 0;
    bool sounding_ = false;
};

}  // namespace crescent
