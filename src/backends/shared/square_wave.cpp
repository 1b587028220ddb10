#include "backends/shared/square_wave.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/time_units.h"

namespace crescent {

namespace {

using platform::timerClockHz;
using PhaseStep = SquareWaveRenderer::PhaseStep;

// PolyBLEP: the two-sample polynomial stand-in for a band-limited step, the residual added to
// a naive rising step of height 2 so that its harmonics beyond half the sample rate mostly
// vanish instead of folding back as audible whistles. `t` is the phase in cycles since the
// step, in [0, 1). The sample just after the step is corrected by how far the phase advanced
// into it, the one just before by how far it will advance out of it, so a change of pitch
// between the two keeps the pair consistent.
double polyBlep(double t, PhaseStep arrived, PhaseStep leaving) {
    if (t < arrived.cycles) {
        const double x = t * arrived.inverse;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - leaving.cycles) {
        const double x = (t - 1.0) * leaving.inverse;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

// The band-limited square wave at phase `t`: +1 in the first half cycle and -1 in the second,
// with the rising step at 0 and the falling step at one half smoothed by PolyBLEP.
double squareWave(double t, PhaseStep arrived, PhaseStep leaving) {
    const bool firstHalf = t < 0.5;
    const double sinceFall = firstHalf ? t + 0.5 : t - 0.5;
    return (firstHalf ? 1.0 : -1.0) + polyBlep(t, arrived, leaving) -
           polyBlep(sinceFall, arrived, leaving);
}

}  // namespace

SquareWaveRenderer::SquareWaveRenderer(SpeakerTimeline& timeline, int sampleRate)
    : timeline_(timeline),
      sampleRate_(sampleRate),
      fadeSamples_(fadeSamplesAt(sampleRate)),
      levelPerFadeStep_(static_cast<double>(peakLevel) / fadeSamples_) {}

void SquareWaveRenderer::render(std::span<std::int16_t> out) {
    std::int16_t* next = out.data();
    auto left = static_cast<std::int64_t>(out.size());
    while (left > 0) {
        const std::int64_t count = std::min(left, applyDueChanges());
        synthesize(next, count);
        next += count;
        left -= count;
        rendered_ += count;
    }
}

std::int64_t SquareWaveRenderer::applyDueChanges() {
    if (live_) noteArrivals();
    std::int64_t untilChange = noEnd;
    while (const std::optional<SpeakerChange> change = held_ ? std::nullopt : timeline_.peek()) {
        if (!headPlaced_) place(*change);
        untilChange = firstSampleOf(change->period) - rendered_;
        if (untilChange > 0) break;
        begin(*change);
        timeline_.pop();
        ++popped_;
        untilChange = noEnd;
    }
    if (toneEnd_ <= rendered_) {
        // The tone's periods are over and nothing follows it yet: it fades out at its pitch.
        sounding_ = false;
        toneEnd_ = noEnd;
    }
    return std::min(untilChange, toneEnd_ - rendered_);
}

void SquareWaveRenderer::playLive(Latency latency) {
    live_ = true;
    bounds_ = latency;
    latency_ = latency.floor;
}

void SquareWaveRenderer::hold(bool held) {
    if (held == held_) return;
    held_ = held;
    if (held) {
        heldSince_ = rendered_;
        return;
    }
    // The timeline goes on from where it stood: all that is yet to begin starts as much later,
    // and a change placed before the hold is placed again.
    const std::int64_t heldFor = rendered_ - heldSince_;
    delay_ += heldFor;
    heldBack_ += heldFor;
    headPlaced_ = false;
}

void SquareWaveRenderer::deviceStalled(std::int64_t since) {
    if (!sounding_ || toneEnd_ == noEnd || toneStart_ >= since) return;
    // The device has already cut the tone short with its silence: what is left of it would
    // sound as a fragment after the gap, so it stops here, at once.
    sounding_ = false;
    fadeStep_ = 0;
    toneEnd_ = noEnd;
    headPlaced_ = false;
    restart_ = true;
    logBreak(BreakKind::cut, rendered_);
}

void SquareWaveRenderer::place(const SpeakerChange& change) {
    headPlaced_ = true;
    // The speaker switched off has no length to keep: it takes effect when due, or at once.
    if (change.periods == 0) return;
    const std::int64_t heldFor = std::exchange(heldBack_, 0);
    const std::int64_t start = firstSampleOf(change.period);
    // A fresh start waits for the fade-out before it, so silence separates the two sounds.
    const std::int64_t fadingOut = sounding_ ? 0 : fadeStep_;
    // The engine ran dry for less than the cap: its show fell too far behind to keep it fed,
    // which is no pause to take the latency back in; the pause sounds as the engine made it.
    const bool resumes =
        live_ && speakerOff_ && switchedOff_ &&
        platform::firstSampleOfPeriod(change.period - offPeriod_, sampleRate_) < bounds_.cap;
    std::int64_t lead = 0;
    std::int64_t lateness = 0;
    BreakKind kind = BreakKind::moved;
    if (live_ && speakerOff_ && !resumes) {
        latency_ = bounds_.floor;
        lead = latency_;
        kind = BreakKind::started;
    } else if (start < rendered_) {
        lateness = latency_ + rendered_ - start;
        if (live_) lead = raiseLatency(lateness);
    } else if (restart_ && start - rendered_ < fadeSamples_) {
        // After a cut the next tone keeps its own start, unless that would join it to the cut
        // with less silence than a fade.
        lead = fadeSamples_;
        latency_ += lead - (start - rendered_);
    } else if (const std::int64_t earlier = restart_ || heldFor > 0 ? 0 : easing(start);
               earlier > 0) {
        delay_ -= earlier;
        latency_ -= earlier;
        logBreak(BreakKind::eased, start - earlier, earlier);
        return;
    } else {
        if (resumes) {
            logBreak(BreakKind::resumed, start);
        } else if (heldFor > 0) {
            logBreak(BreakKind::held, start, heldFor);
        }
        restart_ = false;
        return;
    }
    restart_ = false;
    lead = std::max(lead, fadingOut);
    delay_ += rendered_ + lead - start;
    if (live_) logBreak(kind, rendered_ + lead, lateness);
}

std::int64_t SquareWaveRenderer::raiseLatency(std::int64_t lateness) {
    // Beyond the cap the change is no lateness a buffer should cover (the show was held up
    // for long, or hidden): the sound goes on from it as from a fresh start, at the latency
    // it has.
    if (lateness >= bounds_.cap) return latency_;
    // Twice the lateness seen, and the floor's margin on top, covers a load that makes its
    // changes later still than the first one it delayed; within the cap.
    const std::int64_t lead = std::min(bounds_.cap - lateness, lateness + bounds_.floor);
    latency_ = lateness + lead;
    return lead;
}

void SquareWaveRenderer::noteArrivals() {
    // Every change is looked at once as it arrives. One that came and was taken within a
    // single look at the timeline is left out: its slot may already hold another.
    changesSeen_ = std::max(changesSeen_, popped_);
    for (const std::size_t pushed = timeline_.pushedSoFar(); changesSeen_ < pushed;
         ++changesSeen_) {
        const SpeakerChange& change = timeline_.entryNumber(changesSeen_);
        if (change.periods != 0) noteLag(latency_ + rendered_ - firstSampleOf(change.period));
    }
}

void SquareWaveRenderer::noteLag(std::int64_t lag) {
    const std::int64_t window = easeWindowSeconds * sampleRate_;
    if (rendered_ - lagSince_ >= window) {
        lagBefore_ = rendered_ - lagSince_ >= 2 * window ? 0 : lagNow_;
        lagNow_ = 0;
        lagSince_ = rendered_;
    }
    lagNow_ = std::max(lagNow_, lag);
}

std::int64_t SquareWaveRenderer::easing(std::int64_t start) const {
    if (!live_ || !resting_) return 0;
    // The largest lag of the last window or two (the one being placed is already counted),
    // and the latency it needs: none beyond the floor while the floor covers it, otherwise
    // what a change that late would have raised it to.
    const std::int64_t lag = std::max(lagNow_, lagBefore_);
    const std::int64_t needed =
        lag < bounds_.floor ? bounds_.floor : std::min(bounds_.cap, 2 * lag + bounds_.floor);
    // The rest keeps at least half its length, and at least the fade-out before it.
    const std::int64_t rest = start - toneStart_;
    const std::int64_t earliest =
        std::max(rendered_, toneStart_ + std::max<std::int64_t>(fadeSamples_, (rest + 1) / 2));
    return std::max<std::int64_t>(0, std::min(latency_ - needed, start - earliest));
}

void SquareWaveRenderer::logBreak(BreakKind kind, std::int64_t sample, std::int64_t lateness) {
    breaks_[static_cast<std::size_t>(breakCount_) % breakLogSize] = {kind, sample, lateness};
    ++breakCount_;
    record({.isBreak = true,
            .kind = kind,
            .sample = sample,
            .lateness = lateness,
            .latency = latency_});
}

void SquareWaveRenderer::record(const Event& event) {
    if (events_ != nullptr && !events_->push(event)) ++eventsLost_;
}

void SquareWaveRenderer::begin(const SpeakerChange& change) {
    headPlaced_ = false;
    speakerOff_ = change.divisor == 0;
    if (speakerOff_) {
        switchedOff_ = true;
        offPeriod_ = change.period;
    }
    toneEnd_ = change.periods == 0 ? noEnd : firstSampleOf(change.period + change.periods);
    toneStart_ = rendered_;
    resting_ = change.periods != 0 && !audible(change.divisor);
    apply(change.divisor);
    record({.sample = rendered_, .change = change, .latency = latency_});
}

std::int64_t SquareWaveRenderer::firstSampleOf(std::int64_t period) const {
    return delay_ + platform::firstSampleOfPeriod(period, sampleRate_);
}

bool SquareWaveRenderer::audible(std::uint16_t divisor) const {
    // Heard only below the limit of hearing and below half the sample rate, where nothing of a
    // square wave but aliases could be rendered.
    return divisor != 0 && timerClockHz <= audibleLimitHz * divisor &&
           2 * timerClockHz < divisor * sampleRate_;
}

void SquareWaveRenderer::apply(std::uint16_t divisor) {
    if (!audible(divisor)) {
        // The wave fades out at the pitch it had.
        sounding_ = false;
        return;
    }
    const std::int64_t cycleUnits = divisor * sampleRate_;
    // Out of silence the wave starts in the middle of its high half, so its first sample is
    // already heard. Within sound it keeps its phase across the change of pitch: the 4000 Hz
    // ticks and 40 Hz buzzes of a chirp join without a step of their own.
    phase_ = fadeStep_ == 0 ? cycleUnits / 4 : phase_ * divisor / divisor_;
    divisor_ = divisor;
    cycleUnits_ = cycleUnits;
    cyclesPerUnit_ = 1.0 / static_cast<double>(cycleUnits);
    step_ = {static_cast<double>(timerClockHz) / static_cast<double>(cycleUnits),
             static_cast<double>(cycleUnits) / static_cast<double>(timerClockHz)};
    if (fadeStep_ == 0) arrived_ = step_;
    sounding_ = true;
}

void SquareWaveRenderer::synthesize(std::int16_t* out, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        if (sounding_) {
            if (fadeStep_ < fadeSamples_) ++fadeStep_;
        } else if (fadeStep_ == 0) {
            std::fill(out + i, out + count, std::int16_t{0});
            return;
        } else {
            --fadeStep_;
        }
        const double t = static_cast<double>(phase_) * cyclesPerUnit_;
        const double wave = squareWave(t, arrived_, step_);
        out[i] = static_cast<std::int16_t>(std::lrint(wave * levelPerFadeStep_ * fadeStep_));
        phase_ += timerClockHz;
        if (phase_ >= cycleUnits_) phase_ -= cycleUnits_;
        arrived_ = step_;
    }
}

}  // namespace crescent
