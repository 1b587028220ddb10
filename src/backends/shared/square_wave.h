// The speaker's sound: the timeline of speaker changes rendered as 16-bit mono samples.
//
// Sound is pulled, not pushed: the desktop's audio callback and the capture tool both ask for
// the next block of samples, and the renderer takes from the timeline whatever changes fall
// inside it. Every change lands on its exact period boundary, however the blocks are cut.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "backends/shared/speaker_timeline.h"
#include "backends/shared/spsc_ring.h"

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
    std::int64_t delay() const { return delay_; }

    // How far behind a live producer the sound keeps, in samples: `floor` while nothing has
    // come late, never more than `cap`.
    struct Latency {
        std::int64_t floor = 0;
        std::int64_t cap = 0;
    };

    // From now on the timeline arrives while it is heard, from a producer that may fall behind
    // at any moment (the rule is in `render`). The latency is how much later than the moment
    // its first change was seen the sound now plays: sound that begins out of silence starts
    // `latency.floor` after it is first seen, and a tone that comes late raises the latency as
    // a jitter buffer does. Called from the consuming side only.
    void playLive(Latency latency);
    // The latency now, in samples; 0 when not played live.
    std::int64_t latency() const { return latency_; }

    // The consuming side's device went without samples for longer than it holds (its thread,
    // or the whole process, was held up), and plays what was rendered from sample `since` on
    // only after its gap: the audible tone sounding then, if it began before `since`, is over
    // where the gap cut it (what is left of it would sound as a fragment after the gap), and
    // the one after it starts whole. A tone that began after `since` is heard from its start
    // after the gap, and goes on; a rest or silence just goes on.
    void deviceStalled(std::int64_t since);

    // Renders the next `out.size()` samples, consuming every change that falls inside them.
    // A tone ends on its own once its periods are over, unless the next change begins then,
    // so what the speaker sounds never depends on when its changes arrive:
    // - a tone whose start has already passed when it is first seen (its producer fell behind)
    //   moves the delay so that it starts afresh and whole, after whatever is still fading
    //   out; what was late becomes a longer silence before it, never a shorter tone. Played
    //   live, the latency then rises to twice the lateness seen plus its floor (up to the
    //   cap), so a load that goes on costs one such silence, not one per tone; a tone later
    //   than the cap (the producer stood still) starts the latency after it is seen;
    // - a change without a length (the speaker switched off) takes effect at once if late;
    // - played live, the first change after the speaker was switched off for at least the
    //   cap sets the delay anew at the latency's floor, which takes back whatever the latency
    //   had grown by: a pause of the engine's own, with nothing queued, is no tone or rest and
    //   has no length to keep. After a shorter pause (the engine ran dry because its producer
    //   fell behind) the sound goes on at its latency;
    // - played live, a latency that grew for a stall which is over comes back down in the
    //   rests: once no change has come as late as the latency covers for `easeWindowSeconds`
    //   to twice that, the tone after a rest starts earlier, shortening the rest (never below
    //   half its length), until the latency is what the changes seen since need: the floor,
    //   or what a lateness that goes on would have raised it to. A load that lasts keeps it
    //   up; a single stall costs its one longer silence and a few shorter rests.
    // Never waits and never allocates.
    void render(std::span<std::int16_t> out);

    // While held, the sound begins no change: the tone sounding ends on its own and the
    // changes queued wait. Released, the sound goes on from where it stood: whatever is yet to
    // begin starts as much later as the hold lasted, the first tone of it at a break, `held`,
    // and the latency stays what it was. For a producer that stands still for a while and then
    // goes on from where it stood (a page's show, paused or hidden): the changes it handed over
    // just before would otherwise sound, a latency's worth, while it stands still. Called from
    // the consuming side.
    void hold(bool held);

    // Where the sound breaks, sample by sample, played live: each start out of silence, each
    // tone moved because it came late, each tone a device stall cut, each tone after a pause
    // shorter than the cap, each tone moved earlier to ease the latency, and each tone held
    // back by a hold, with the sample it happened at (`started`, `moved`, `resumed`, `eased`,
    // `held`: the tone's first sample; `cut`: its first sample not heard) and, for a tone
    // moved because it came late, its lateness (the latency it would have needed, in samples;
    // beyond the cap it was no load's but a stall's), for a tone eased, how much earlier it
    // starts, or for a tone held, how many samples the hold lasted. The last `breakLogSize`
    // are kept; `breakCount` counts all.
    enum class BreakKind { started, moved, cut, resumed, eased, held };
    struct Break {
        BreakKind kind = BreakKind::started;
        std::int64_t sample = 0;
        std::int64_t lateness = 0;
    };
    static constexpr std::size_t breakLogSize = 256;
    std::int64_t breakCount() const { return breakCount_; }
    // Break number `index` (counted from 0); precondition: among the last `breakLogSize`.
    Break breakAt(std::int64_t index) const {
        return breaks_[static_cast<std::size_t>(index) % breakLogSize];
    }

    std::int64_t samplesRendered() const { return rendered_; }

    // What the renderer did, event by event, for a record of the sound: every change it began
    // (`isBreak` false: the change and the sample it began at) and every break (`kind`, its
    // sample and lateness as above), each with the latency once it was made. Handed to
    // `events` as they happen, from the consuming side, never waiting: a full ring loses them
    // (counted in `eventsLost`), and nothing else changes.
    struct Event {
        bool isBreak = false;
        BreakKind kind = BreakKind::started;
        std::int64_t sample = 0;
        SpeakerChange change{};
        std::int64_t lateness = 0;
        std::int64_t latency = 0;
    };
    using Events = SpscRing<Event>;
    void recordTo(Events* events) { events_ = events; }
    std::int64_t eventsLost() const { return eventsLost_; }

    // How long, in seconds, no change may come late for the latency to be eased: at least
    // this, at most twice this.
    static constexpr std::int64_t easeWindowSeconds = 2;

    // Sound starts and stops with a linear fade of this many samples (1.5 ms), beginning at
    // the boundary: a fade-in's first sample is already heard, a fade-out's last one is silent.
    // Out of silence the wave starts a quarter cycle in, in the middle of its high half; from
    // one pitch to the next it keeps its phase.
    int fadeSamples() const { return fadeSamples_; }
    static int fadeSamplesAt(int sampleRate) { return std::max(1, (sampleRate * 3 + 1000) / 2000); }

private:
    static constexpr std::int64_t noEnd = std::numeric_limits<std::int64_t>::max();

    // The first sample of the stream at which an event of engine period `period` applies.
    std::int64_t firstSampleOf(std::int64_t period) const;
    // Applies what is due at the current sample; returns how many samples may follow before
    // anything else is due.
    std::int64_t applyDueChanges();
    // Decides where the change at the head of the timeline starts, moving the delay if the
    // rule above asks for it.
    void place(const SpeakerChange& change);
    // The lead after the current sample at which a late tone of lateness `lateness` (the
    // latency it would have needed, in samples) starts, raising the latency to match.
    std::int64_t raiseLatency(std::int64_t lateness);
    // How much earlier than `start` the change placed there may begin to bring the latency
    // down, after the rest that is sounding; 0 when it may not.
    std::int64_t easing(std::int64_t start) const;
    // Notes how late each change that has arrived since the last look came: the latency it
    // needed to start on time, its lag.
    void noteArrivals();
    void noteLag(std::int64_t lag);
    void logBreak(BreakKind kind, std::int64_t sample, std::int64_t lateness = 0);
    void record(const Event& event);
    void begin(const SpeakerChange& change);
    void apply(std::uint16_t divisor);
    bool audible(std::uint16_t divisor) const;
    void synthesize(std::int16_t* out, std::int64_t count);

    SpeakerTimeline& timeline_;
    const std::int64_t sampleRate_;
    const int fadeSamples_;
    const double levelPerFadeStep_;
    std::int64_t delay_ = 0;
    std::int64_t rendered_ = 0;
    bool live_ = false;
    Latency bounds_;
    std::int64_t latency_ = 0;
    bool held_ = false;           // no change may begin
    std::int64_t heldSince_ = 0;  // the sample the hold began at
    std::int64_t heldBack_ = 0;   // samples held since the last tone was placed
    bool restart_ = false;        // a device stall cut the tone: the next one starts afresh
    bool switchedOff_ = false;    // the speaker has been switched off, last at offPeriod_
    std::int64_t offPeriod_ = 0;
    std::array<Break, breakLogSize> breaks_{};
    std::int64_t breakCount_ = 0;
    Events* events_ = nullptr;
    std::int64_t eventsLost_ = 0;
    // The largest lag seen in the current stretch of `easeWindowSeconds` and in the one before it,
    // and where the current one began.
    std::int64_t lagNow_ = 0;
    std::int64_t lagBefore_ = 0;
    std::int64_t lagSince_ = 0;
    std::size_t changesSeen_ = 0;   // the changes looked at as they arrived
    std::size_t popped_ = 0;        // the changes taken from the timeline
    bool headPlaced_ = false;       // the change at the head of the timeline has its start
    bool speakerOff_ = true;        // the last change switched the speaker off (or none came yet)
    bool resting_ = false;          // the last change began a rest: a tone nobody hears
    std::int64_t toneEnd_ = noEnd;  // the sample at which the sounding tone's periods are over
    std::int64_t toneStart_ = 0;    // the sample at which the sounding tone began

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
