// The pacing point every service passes after its work: the display is told of a changed
// picture, the cost is handed to the clock, and whoever follows the clock (the tone engine, the
// program answering the platform's reports) is told.
#pragma once

#include <cstdint>

#include "pacing/cost_table.h"
#include "platform/platform.h"

namespace crescent {

// What follows the clock: told at every pacing point, after the clock has taken the cost.
class PacingFollower {
public:
    virtual ~PacingFollower() = default;
    virtual void afterSpend() = 0;
};

class Pacer {
public:
    // Costs are gathered and handed to the clock a millisecond at a time: the single-pixel
    // services come 64,000 to a picture, and a millisecond is below what a viewer, a video
    // frame (1/70 s) or the tone engine (periods of 1.7 ms) can tell apart.
    static constexpr std::int64_t batch = 1000 * cost::microsecond;

    Pacer(platform::Display& display, platform::Clock& clock, PacingFollower& follower)
        : display_(display), clock_(clock), follower_(follower) {}

    // A pacing point: once a batch has gathered, the clock takes it and the follower is told.
    void spend(std::int64_t nanoseconds) {
        pending_ += nanoseconds;
        if (pending_ >= batch) flush();
    }

    void flush() {
        if (changed_) {
            display_.invalidate();
            changed_ = false;
        }
        clock_.spend(pending_);
        pending_ = 0;
        follower_.afterSpend();
    }

    // The picture's pixels have changed. The display is told of the first change at once,
    // and of the batch's changes again when the batch is handed to the clock: a display that
    // presented in between (in a tone's wait, say) then shows the rest by its next refresh.
    // So the single-pixel services tell the display once a batch, not once a pixel.
    void pictureChanged() {
        if (changed_) return;
        changed_ = true;
        display_.invalidate();
    }

private:
    platform::Display& display_;
    platform::Clock& clock_;
    PacingFollower& follower_;
    std::int64_t pending_ = 0;
    bool changed_ = false;
};

}  // namespace crescent
