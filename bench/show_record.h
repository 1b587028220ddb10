// One repetition of the show on the headless platform, and the pictures it leaves at its
// checkpoints: the benchmarks replay the show's own calls and check that they draw the same.
#pragma once

#include <map>
#include <vector>

#include "platform/platform.h"
#include "show/show_observer.h"

namespace crescent::bench {

// Ends the program when the chirps are over, so that `startProgram` returns after one
// repetition; keeps the pixels and palette of every checkpoint when asked to.
class OneRepetition : public ShowObserver {
public:
    enum class Keep { nothing, pictures };
    explicit OneRepetition(Keep keep = Keep::nothing) : keep_(keep) {}

    struct Picture {
        platform::PixelBytes pixels;
        platform::PaletteColours palette;
    };
    const Picture& at(Checkpoint checkpoint) const { return pictures_.at(checkpoint); }

private:
    void beforePoll(const Machine&, std::int64_t) override {}
    void reached(const Machine& machine, Checkpoint checkpoint) override;

    Keep keep_;
    std::map<Checkpoint, Picture> pictures_;
};

// The first repetition of the show, run once and kept for the whole benchmark run.
const OneRepetition& recordedShow();

// Two seconds of the fan as a window at 70 frames a second shows it (the middle of its
// drawing), recorded once.
const std::vector<OneRepetition::Picture>& fanFrames();

}  // namespace crescent::bench
