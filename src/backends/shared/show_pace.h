// The show's virtual time held against the wall clock.
#pragma once

#include <cstdint>

namespace crescent::shared {

// The show's own time. Every unit of work adds what it would have cost on the nominal PC, and
// a wait for a tone period brings it exactly to that period's start. The show may run ahead of
// the wall clock (it is then held back until the wall clock catches up), but when it falls
// behind (a slow frame, a busy machine, a sleep that wakes late) only a little of the arrears
// is kept: the show should not rush through a burst of work to make up for time nobody saw.
//
// The tone engine counts its periods on this time, not on the wall clock: a wake that comes
// late then still finds the period it waited for, and the tones the show queues on waking
// follow the last one without a gap, as on a machine that is never late. So the arrears kept
// are as long as the sound's latency may grow (SpeakerPlayback): however busy the machine,
// up to that much behind, the engine never runs dry between two tones of a chirp.
class ShowPace {
public:
    static constexpr std::int64_t debtLimit = 250'000'000;  // ns

    // The show's time, in nanoseconds of the wall clock's count.
    std::int64_t time() const { return virtual_; }

    // Adds `cost` ns of work at wall time `now`; returns the wall time the show may go on at.
    std::int64_t spend(std::int64_t cost, std::int64_t now) {
        virtual_ += cost;
        return keepArrearsSmall(now);
    }

    // The show waits, at wall time `now`, until its time reaches `until`; returns the wall
    // time the show may go on at.
    std::int64_t reach(std::int64_t until, std::int64_t now) {
        if (virtual_ < until) virtual_ = until;
        return keepArrearsSmall(now);
    }

    // The show has just waited in real time for something outside it (an input byte or a
    // key): the wait took its time on the wall clock, so the show's time has passed too.
    void waited(std::int64_t now) {
        if (virtual_ < now) virtual_ = now;
    }

    // The arrears let go so far, in ns: how far the show's time has been moved on because it
    // fell further behind than it may (a wait of the show's own moves nothing).
    std::int64_t forgiven() const { return forgiven_; }

private:
    std::int64_t keepArrearsSmall(std::int64_t now) {
        if (now - virtual_ > debtLimit) {
            forgiven_ += now - debtLimit - virtual_;
            virtual_ = now - debtLimit;
        }
        return virtual_;
    }

    std::int64_t virtual_ = 0;
    std::int64_t forgiven_ = 0;
};

}  // namespace crescent::shared
