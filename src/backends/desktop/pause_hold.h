// The Pause key's hold on the show, as a PC's Pause key held the whole machine: while held the
// show's thread waits and the show's clock stands still, so nothing is rushed afterwards to
// make up for the time held. The picture stays; the tone already handed to the speaker ends on
// its own, and the next one waits for the show.
//
// Kept apart from the pacing it stops: the show's clock is the wall clock less every moment
// held (showTime), and the wait loop only asks `held()`.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "backends/desktop/wall_clock.h"

namespace crescent::desktop {

class PauseHold {
public:
    explicit PauseHold(const WallClock& clock) : clock_(clock) {}

    bool held() const { return since_.has_value(); }
    // The Pause key: from now on the show's clock stands still.
    void hold() {
        if (!since_) since_ = clock_.nanoseconds();
    }
    // The key press that ends the pause: the show's clock goes on from where it stopped.
    void release() {
        if (!since_) return;
        heldFor_ += clock_.nanoseconds() - *since_;
        since_.reset();
    }

    // Wall time `now` counted on the show's clock: with every moment held taken out.
    std::int64_t showTime(std::int64_t now) const { return (since_ ? *since_ : now) - heldFor_; }
    // The wall time at which the show's clock reaches `showTime`, while it runs; a time too
    // far to count stays as far.
    std::int64_t wallTime(std::int64_t showTime) const {
        const std::int64_t far = std::numeric_limits<std::int64_t>::max();
        return showTime > far - heldFor_ ? far : showTime + heldFor_;
    }

private:
    const WallClock& clock_;
    std::optional<std::int64_t> since_;
    std::int64_t heldFor_ = 0;  // ns, over every hold that has ended
};

}  // namespace crescent::desktop
