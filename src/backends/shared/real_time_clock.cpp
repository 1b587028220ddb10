/*
 * Paces the show by asking the pace for a deadline and then sleeping until the wall clock reaches
 * it. Wall time is host time less heldFor_, so waitUntil adds heldFor_ back before handing a
 * deadline to the host. Holds freeze wall time, and until the first picture is shown it simply
 * equals the show's own time.
 */
#include "backends/shared/real_time_clock.h"

#include "platform/time_units.h"

namespace crescent::shared {

void RealTimeClock::spend(std::int64_t nanoseconds) {
    const std::int64_t until = pace_.spend(nanoseconds, wallTime());
    noteForgiven();
    waitUntil(
        until, [] { return false; }, Start::afterWork);
}

std::int64_t RealTimeClock::nowPeriod() const {
    return platform::periodAt(pace_.time());
}

void RealTimeClock::sleepUntilPeriod(std::int64_t period) {
    const std::int64_t until = pace_.reach(platform::startOfPeriod(period), wallTime());
    noteForgiven();
    waitUntil(
        until, [] { return false; }, Start::waiting);
}

void RealTimeClock::noteForgiven() {
    if (pace_.forgiven() == forgivenRecorded_) return;
    if (record_ != nullptr) record_->forgave(pace_.time(), pace_.forgiven() - forgivenRecorded_);
    forgivenRecorded_ = pace_.forgiven();
}

void RealTimeClock::waitFor(const std::function<bool()>& done) {
    waitUntil(never, done, Start::waiting);
    waited();
}

void RealTimeClock::waited() {
    pace_.waited(wallTime());
}

void RealTimeClock::hold(HoldReason reason) {
    // Only the first of overlapping holds stamps the start, so time under two reasons is counted
    // once.
    if (!isHeld()) heldSince_ = host_.now();
    holds_ |= static_cast<std::uint8_t>(reason);
}

void RealTimeClock::release(HoldReason reason) {
    if (!isHeld()) return;
    holds_ &= static_cast<std::uint8_t>(~static_cast<unsigned>(reason));
    // Held at 100 and released at 130, heldFor_ grows by 30 and wall time resumes from where it
    // froze.
    if (!isHeld()) heldFor_ += host_.now() - heldSince_;
}

void RealTimeClock::awaitFirstPicture() {
    if (!started_) hold(HoldReason::firstPicture);
}

void RealTimeClock::firstPictureShown() {
    if (started_) return;
    started_ = true;
    holds_ &= static_cast<std::uint8_t>(~static_cast<unsigned>(HoldReason::firstPicture));
    // The wall clock starts here at the show's time; a hold still on counts from now.
    heldSince_ = host_.now();
    // With the host at 900 and the show at 200, heldFor_ becomes 700, so wallTime() gives 200.
    heldFor_ = heldSince_ - pace_.time();
    if (record_ != nullptr) record_->shown(pace_.time());
}

std::int64_t RealTimeClock::wallTime() const {
    if (!started_) return pace_.time();
    return (isHeld() ? heldSince_ : host_.now()) - heldFor_;
}

void RealTimeClock::waitUntil(std::int64_t deadline, const std::function<bool()>& done,
                              Start start) {
    for (bool slept = false;; slept = true) {
        const std::int64_t hostNow = host_.now();
        if (slept || start == Start::afterWork) host_.keepAlive(hostNow);
        // Tested before the hold, so a report ends even a held wait; `done` is not consulted while
        // held.
        if (host_.reported()) return;
        if (!isHeld()) {
            const std::int64_t wall = started_ ? hostNow - heldFor_ : pace_.time();
            if (wall >= deadline || done()) return;
        }
        // Asleep, not spinning, until the deadline or whatever the host has due before it.
        host_.sleepUntil(isHeld() || deadline == never ? never : deadline + heldFor_);
    }
}

}  // namespace crescent::shared
