#include "devices/tone_engine.h"

namespace crescent {

ToneEngine::ToneEngine(platform::Clock& clock, platform::Speaker& speaker, LeaveCheck& leave)
    : clock_(clock), speaker_(speaker), leave_(leave) {}

void ToneEngine::catchUp() {
    // An idle engine has no periods to run; `append` sets its position when it starts. Every
    // pacing point comes here, so an idle engine does not even read the clock.
    if (!running_) return;
    const std::int64_t now = clock_.nowPeriod();
    while (running_ && nextPeriod_ <= now) runPeriod(nextPeriod_++);
}

void ToneEngine::waitOnePeriod() {
    clock_.sleepUntilPeriod(clock_.nowPeriod() + 1);
    catchUp();
    leave_.afterWait(Wait::toneWait);
}

void ToneEngine::stopTones() {
    // Periods already due are played first, so the silence falls after everything that has
    // sounded by now and the speaker's timeline stays in order.
    catchUp();
    silence(clock_.nowPeriod());
}

void ToneEngine::append(const ToneEntry& entry) {
    queue_.push(entry);
    if (observer != nullptr) observer->queued(entry);
    if (!running_) {
        // The period now under way has already begun: the first one the engine can start a
        // tone in is the next.
        running_ = true;
        nextPeriod_ = clock_.nowPeriod() + 1;
    }
}

void ToneEngine::runPeriod(std::int64_t period) {
    if (remaining_ != 0) {
        --remaining_;
        if (remaining_ != 0) return;
    }
    if (queue_.empty()) {
        // The last tone ended in this period and nothing follows it.
        silence(period);
        return;
    }
    // The next tone starts in the very period the previous one ends, so tones are gapless.
    const ToneEntry entry = queue_.pop();
    remaining_ = entry.periods;
    sound(period, entry);
}

void ToneEngine::silence(std::int64_t period) {
    queue_.clear();
    remaining_ = 0;
    running_ = false;
    if (soundingDivisor_ != 0) {
        soundingDivisor_ = 0;
        speaker_.change({period, 0});
    }
}

void ToneEngine::sound(std::int64_t period, const ToneEntry& entry) {
    // A rest is divisor 18 like any tone (about 66 kHz, far above hearing), so it is a change
    // of the speaker's divisor; what makes it silent is the synthesis, not the engine. Each
    // tone is a change of its own, even of the divisor already sounding, carrying its length:
    // whatever plays the speaker can then end every tone on its period without waiting to be
    // told.
    soundingDivisor_ = entry.divisor;
    speaker_.change({period, entry.divisor, entry.periods});
}

}  // namespace crescent
