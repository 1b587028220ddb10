// The show on the headless platform as a viewer sees it: its picture at each frame of a video,
// from the start up to a checkpoint of the first repetition.
#pragma once

#include <cstdint>
#include <functional>

#include "backends/headless/headless_platform.h"
#include "failure/run_failure.h"
#include "program/start_program.h"
#include "show/show_observer.h"

namespace crescent::testing {

// Frame number `frame` (counted from 0 at the start of the show) shows `pixels` in `palette`.
using FrameVisitor = std::function<void(std::int64_t frame, const platform::PixelBytes& pixels,
                                        const platform::PaletteColours& palette)>;

// Visits the frames, `framesPerSecond` a second of the show's time, once the graphics display
// is open and until checkpoint `last` has been reached `times` times; where several frames fall
// due at once (the picture the same in each) only the last is visited.
inline void visitShowFrames(Checkpoint last, int times, std::int64_t framesPerSecond,
                            const FrameVisitor& visit) {
    struct EndAtCheckpoint final : ShowObserver {
        Checkpoint last = lastCheckpoint;
        int times = 0;
        void beforePoll(const Machine&, std::int64_t) override {}
        void reached(const Machine&, Checkpoint checkpoint) override {
            if (checkpoint == last && --times == 0) endProgram();
        }
    } observer;
    observer.last = last;
    observer.times = times;
    headless::HeadlessPlatform headless;
    std::int64_t frames = 0;
    headless.afterAdvance = [&](const platform::TimerTime& time) {
        const std::int64_t due = platform::framesBy(time.units(), framesPerSecond);
        if (due <= frames) return;
        frames = due;
        if (headless.shownPixels() != nullptr) {
            visit(due - 1, *headless.shownPixels(), *headless.shownPalette());
        }
    };
    startProgram(headless.platform(), &observer);
}

}  // namespace crescent::testing
