// What every run of the show by the capture shares: the scripted keys typed at their polls,
// and the program ended after the last repetition, or at the end of the clip asked for.
#pragma once

#include <cstdint>

#include "backends/headless/headless_platform.h"
#include "capture/capture_options.h"
#include "show/show_observer.h"

namespace crescent::capture {

class ScriptedRun : public ShowObserver {
public:
    ScriptedRun(const CaptureOptions& options, headless::HeadlessPlatform& headless)
        : options_(options), headless_(headless) {}

    void beforePoll(const Machine&, std::int64_t poll) override;

protected:
    // The repetition the show is in, from 1.
    int repetition() const { return repetitionsEnded_ + 1; }
    // Ends the program after `checkpoint` when it ends the last repetition or the clip's
    // last scene; call once per checkpoint, after what else it does.
    void afterCheckpoint(Checkpoint checkpoint);

    const CaptureOptions& options_;
    headless::HeadlessPlatform& headless_;

private:
    int repetitionsEnded_ = 0;
};

}  // namespace crescent::capture
