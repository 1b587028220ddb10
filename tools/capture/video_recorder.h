// The run as seen and heard, one frame per 1/70 s of the virtual clock: frame f shows the
// screen as it is when the clock reaches f/70 s. Frames and sound go to the file's writer
// through an encoding pipeline, so the show never waits for the encoder but when its queue
// is full.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "backends/headless/headless_platform.h"
#include "capture/clip.h"
#include "capture/encoding_pipeline.h"
#include "capture/pending_file.h"
#include "capture/picture.h"
#include "capture/progress_report.h"
#include "capture/run_sound.h"
#include "capture/video_format.h"
#include "platform/time_units.h"

namespace crescent::capture {

// Where the progress goes, if anywhere, and how many repetitions the run is to have.
struct ProgressTarget {
    std::ostream* stream = nullptr;
    ProgressStyle style = ProgressStyle::summary;
    int repetitions = 1;
};

class VideoRecorder {
public:
    // Opens the encoders for `path`'s format, writing under a temporary name among `outputs`.
    // Only the frames and sound of `clip` are written.
    VideoRecorder(const std::filesystem::path& path, PendingFiles& outputs,
                  const headless::HeadlessPlatform& headless, const ProgressTarget& progress,
                  const ClipStretch& clip = {});

    // The clock has advanced to `time`: hands over every frame whose moment it has reached,
    // all showing what the display shows now, and the sound that is final by now.
    void advance(const platform::TimerTime& time);
    // The show has reached `checkpoint`, which tells how far the run has got.
    void reached(Checkpoint checkpoint);
    // The run ended at timer time `endUnits`: the sound up to it, then the file completed
    // (still under its temporary name), and the progress ended.
    void finish(std::int64_t endUnits);

    // The frames written: the clip's.
    std::int64_t frames() const { return frames_ - clip_.firstFrame; }

private:
    // The chunk's picture: a copy of what is shown when it differs from the last one sent.
    std::unique_ptr<const Picture> changedPicture();
    // The sound from where it stopped up to sample `end`.
    std::vector<std::int16_t> soundUntil(std::int64_t end);

    const headless::HeadlessPlatform& headless_;
    EncodingPipeline pipeline_;
    std::optional<RunSound> sound_;  // none for a format without sound
    std::optional<ProgressReport> progress_;
    Picture sent_;
    bool anySent_ = false;
    ClipStretch clip_;
    std::int64_t frames_ = 0;  // the whole run's frames due so far
    std::int64_t previousUnits_ = 0;
};

}  // namespace crescent::capture
