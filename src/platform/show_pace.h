// The show's virtual time held against the wall clock.
#pragma once

#include <cstdint>

namespace crescent::platform {

// Every unit of work adds what it would have cost on the nominal PC. The show may run ahead of
// the wall clock (it is then held back until the wall clock catches up), but when it falls
// behind (a slow frame, a busy machine) only a little of the arrears is kept: the show should
// not rush through a burst of work to make up for time nobody saw.
class ShowPace {
public:
    static constexpr std::int64_t debtLimit = 75'000'000;  // ns

    // Adds `cost` ns of work at wall time `now`; returns the wall time the show may go on at.
    std::int64_t spend(std::int64_t cost, std::int64_t now) {
        virtual_ += cost;
        if (now - virtual_ > debtLimit) virtual_ = now - debtLimit;
        return virtual_;
    }

    // The show has just waited in real time (for a tone, an input byte or a key): the wait
    // took its time on the wall clock, so the show's time has passed too.
    void waited(std::int64_t now) {
        if (virtual_ < now) virtual_ = now;
    }

private:
    std::int64_t virtual_ = 0;
};

}  // namespace crescent::platform
