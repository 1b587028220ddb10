// A host for the real-time clock whose own clock moves only when the clock sleeps: the pacing
// loop and its holds, tested without a wall clock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "backends/shared/real_time_clock.h"

namespace crescent::shared {

// Sleeps in steps of at most 4 ms, as a host with its own work due would; `onKeepAlive` runs
// at every keep-alive, where a test makes things happen in the middle of a wait.
class ScriptedHost final : public RealTimeHost {
public:
    std::int64_t now() const override { return time; }
    void keepAlive(std::int64_t now) override {
        keepAlives.push_back(now);
        if (onKeepAlive) onKeepAlive(now);
    }
    void sleepUntil(std::int64_t wake) override {
        sleeps.push_back(wake);
        time = std::min(wake, time + 4'000'000);
    }
    bool reported() const override { return report; }

    std::int64_t time = 0;
    bool report = false;
    std::vector<std::int64_t> keepAlives;
    std::vector<std::int64_t> sleeps;
    std::function<void(std::int64_t)> onKeepAlive;
};

}  // namespace crescent::shared
