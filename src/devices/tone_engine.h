// The background tone engine: every engine period (1/32 tick) it counts down the sounding tone
// and starts the next queued one, so tones follow each other on exact period boundaries.
//
// It runs on the show's thread: whenever the show reaches a pacing point or waits in
// `playTone`, the engine first catches up with every period that has begun on the clock.
#pragma once

#include <cstdint>

#include "devices/tone_queue.h"
#include "failure/call_site.h"
#include "failure/leave_check.h"
#include "platform/platform.h"

namespace crescent {

// Told of every entry appended to the queue, for tools that record the tones.
class ToneObserver {
public:
    virtual ~ToneObserver() = default;
    virtual void queued(const ToneEntry& entry) = 0;
};

class ToneEngine {
public:
    // After every wait for a period the engine hands `leave` the chance to end the show.
    ToneEngine(platform::Clock& clock, platform::Speaker& speaker, LeaveCheck& leave);

    // Runs every engine period that has begun on the clock and has not been run yet.
    void catchUp();
    // Waits for the next period boundary and runs it (and any others that are due).
    void waitOnePeriod();

    // Silences the speaker at once, empties the queue and stops the engine.
    void stopTones();

    // Appends an entry; starts an idle engine, whose first period is the next one to begin.
    void append(const ToneEntry& entry);

    int pending() const { return queue_.size(); }
    std::uint16_t remaining() const { return remaining_; }
    bool running() const { return running_; }
    bool queueFull() const { return queue_.full(); }

    ToneObserver* observer = nullptr;

private:
    void runPeriod(std::int64_t period);
    // Stops the engine and, if the speaker sounds, silences it from the start of `period`.
    void silence(std::int64_t period);
    // Starts sounding `entry` from the start of `period`, for its length.
    void sound(std::int64_t period, const ToneEntry& entry);

    platform::Clock& clock_;
    platform::Speaker& speaker_;
    LeaveCheck& leave_;
    ToneQueue queue_;
    std::uint16_t remaining_ = 0;
    bool running_ = false;
    std::uint16_t soundingDivisor_ = 0;  // what the speaker sounds now; 0 when it is silent
    std::int64_t nextPeriod_ = 0;        // the first period the engine has not run yet
};

// Queues a tone of `frequency` Hz (0: a silent rest) lasting `duration` ticks, after waiting
// until at most one entry waits and the sounding tone is in its last period; a duration of 0
// stops all sound.
void playTone(ToneEngine& engine, std::int16_t frequency, float duration,
              CallSite site = CallSite::here());

// The steps of `playTone` that turn a duration into a length: u, the non-negative `duration`
// in 1/22 tick rounded to nearest (ties to even) and held to 65535, and the engine periods
// u + floor(u / 2), held to 65535.
std::uint16_t toneUnits(float duration);
std::uint16_t tonePeriods(std::uint16_t units);

}  // namespace crescent
