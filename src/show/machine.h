// Everything that lives for the whole run, and the platform it runs on.
#pragma once

#include <cstdint>

#include "devices/random_sequence.h"
#include "devices/tone_engine.h"
#include "failure/leave_check.h"
#include "pacing/pacer.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "show/show_observer.h"
#include "show/show_state.h"

namespace crescent {

struct Machine final : private PacingFollower {
    // `leave` answers the platform's reports at every wait: the program frame's exit policy.
    Machine(const platform::Platform& platform, LeaveCheck& leave)
        : platform(platform),
          leave(leave),
          tones(platform.clock, platform.speaker, leave),
          pacer(platform.display, platform.clock, *this),
          screen(platform.display, platform.console, pacer) {}

    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    platform::Platform platform;
    LeaveCheck& leave;
    ToneEngine tones;
    Pacer pacer;
    Screen screen;
    RandomState random;
    ShowState show;
    std::int64_t polls = 0;  // key polls so far, for observers
    ShowObserver* observer = nullptr;

private:
    // At every pacing point the tone engine catches up with the clock and the program may end
    // the show.
    void afterSpend() override {
        tones.catchUp();
        leave.afterWait(Wait::drawing);
    }
};

}  // namespace crescent
