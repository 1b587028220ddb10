// The show on the headless platform, with its keys scripted and what a viewer would see and
// hear written to files.
#pragma once

#include <cstdint>
#include <ostream>

#include "capture/capture_options.h"
#include "capture/clip.h"
#include "capture/progress_report.h"

namespace crescent::capture {

struct CaptureSummary {
    int checkpoints = 0;
    std::int64_t endUnits = 0;  // the virtual clock at the end of the run, in timer units
    std::int64_t samples = 0;   // of the clip, if any
    std::int64_t frames = 0;    // of the clip, if any; 0 without a video
};

// Runs the show as `options` ask and writes its outputs into the prepared places, each under a
// temporary name until every one is complete. `progress`, when given, receives the video's
// progress in `style`. Throws CaptureError when an output cannot be written or the run is
// interrupted; the run then stops at its next key poll or checkpoint, and no output is left
// under its name.
// `clip` is the stretch findClip found for the same options; by default the whole run.
CaptureSummary runCapture(const CaptureOptions& options, std::ostream* progress,
                          ProgressStyle style = ProgressStyle::summary,
                          const ClipStretch& clip = {});

}  // namespace crescent::capture
