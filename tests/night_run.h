// Eight hours of show on the headless platform, as a screen saver runs it all night: no input,
// the text drawn on the picture, stopped once the show's own time reaches the end.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "platform/time_units.h"
#include "program/start_program.h"

namespace crescent::testing {

inline constexpr std::int64_t nightHours = 8;
inline constexpr std::int64_t nightEndUnits = nightHours * 3600 * platform::timerUnitsPerSecond;
inline constexpr std::int64_t nightEndPeriod = nightEndUnits / platform::timerUnitsPerPeriod;

// Every speaker change of the night, and the show's time when it ended.
struct Night {
    std::vector<platform::SpeakerChange> changes;
    std::int64_t endUnits = 0;
};

inline Night runNight() {
    headless::HeadlessPlatform headless;
    headless.beforeWait = [&](headless::HeadlessPlatform::WaitKind) {
        if (headless.time().units() >= nightEndUnits) headless.report({.stopAsked = true});
    };
    startProgram(headless.platform());
    return {headless.speakerChanges(), headless.time().units()};
}

}  // namespace crescent::testing
