// Everything that lives for the whole run, and the platform it runs on.
#pragma once

#include <cstdint>

#include "devices/numbers.h"
#include "devices/pacing.h"
#include "devices/tone_engine.h"
#include "platform/platform.h"
#include "program/startup_snapshot.h"
#include "screen/screen.h"
#include "show/show_observer.h"
#include "show/show_state.h"

namespace crescent {

struct Machine {
    explicit Machine(const platform::Platform& platform)
        : platform(platform),
          tones(platform.clock, platform.speaker),
          pacer(platform.clock, tones),
          screen(platform.display, platform.console, pacer) {}

    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    platform::Platform platform;
    ToneEngine tones;
    Pacer pacer;
    Screen screen;
    RandomState random;
    ShowState show;
    StartupSnapshot startup;
    std::int64_t polls = 0;  // key polls so far, for observers
    ShowObserver* observer = nullptr;
};

}  // namespace crescent
