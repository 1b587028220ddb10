// The pacing point every service passes after its work: the cost is handed to the clock, the
// tone engine catches up with it, and the program answers what the platform has reported.
#pragma once

#include <cstdint>

#include "devices/tone_engine.h"
#include "failure/leave_check.h"
#include "pacing/cost_table.h"
#include "platform/platform.h"

namespace crescent {

class Pacer {
public:
    // Costs are gathered and handed to the clock a millisecond at a time: the single-pixel
    // services come 64,000 to a picture, and a millisecond is below what a viewer, a video
    // frame (1/70 s) or the tone engine (periods of 1.7 ms) can tell apart.
    static constexpr std::int64_t batch = 1000 * cost::microsecond;

    Pacer(platform::Clock& clock, ToneEngine& engine, LeaveCheck& leave)
        : clock_(clock), engine_(engine), leave_(leave) {}

    // A pacing point: once a batch has gathered, the clock takes it, the tone engine catches
    // up with the clock and `leave` may end the show.
    void spend(std::int64_t nanoseconds) {
        pending_ += nanoseconds;
        if (pending_ >= batch) flush();
    }

    void flush() {
        clock_.spend(pending_);
        pending_ = 0;
        engine_.catchUp();
        leave_.afterWait(Wait::drawing);
    }

private:
    platform::Clock& clock_;
    ToneEngine& engine_;
    LeaveCheck& leave_;
    std::int64_t pending_ = 0;
};

}  // namespace crescent
