// Hosts whose own clock moves only when they sleep: the pacing loop and its holds, and the
// real-time platform over them, tested without a wall clock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/shared/host.h"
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

// A real-time platform's host: its events come from a script, a list each for the pumps in
// turn (the last pump's list is the last), and it remembers what it was asked to show and write.
class ScriptedShowHost final : public Host {
public:
    struct Pump {
        std::vector<KeyPress> keys;
        platform::Reports reports;
        std::optional<bool> visible;
    };

    std::int64_t now() const override { return time; }
    void sleepUntil(std::int64_t wake, std::int64_t picture) override {
        time = std::min({wake, picture, time + 4'000'000});
    }
    void pumpEvents(std::int64_t /*now*/, HostEvents& events) override {
        ++pumps;
        if (script.empty()) return;
        for (const KeyPress& key : script.front().keys) events.keyPressed(key);
        events.report(script.front().reports);
        if (script.front().visible) events.visible(*script.front().visible);
        script.pop_front();
    }
    bool openPicture() override { return (pictureOpen = canOpen); }
    void closePicture() override { pictureOpen = false; }
    Presented present(std::int64_t now, const Picture& picture) override {
        presentations.push_back({now, picture.rows, picture.paused});
        return {.shown = now >= shownFrom, .next = now + refresh};
    }
    void writeText(std::span<const std::uint8_t> bytes) override {
        text.append(bytes.begin(), bytes.end());
    }
    void awaitKeyWithoutPicture(const std::function<bool()>& keepWaiting) override {
        ++promptsWithoutPicture;
        keepWaiting();
    }

    struct Presentation {
        std::int64_t time;
        ChangedRows rows;
        bool paused;
    };

    std::int64_t time = 0;
    std::deque<Pump> script;
    int pumps = 0;
    bool canOpen = true;
    bool pictureOpen = false;
    std::int64_t refresh = 16'000'000;
    std::int64_t shownFrom = 0;  // presentations before this time put nothing on screen
    std::vector<Presentation> presentations;
    std::string text;
    int promptsWithoutPicture = 0;
};

}  // namespace crescent::shared
