// The run as seen, one frame per 1/70 s of the virtual clock: frame f shows the screen as it
// is when the clock reaches f/70 s.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

#include "capture/y4m_file.h"
#include "platform/headless/headless_platform.h"
#include "platform/time_units.h"

namespace crescent::capture {

class VideoRecorder {
public:
    // `progress`, when given, receives a progress line that is rewritten as the video grows.
    VideoRecorder(const std::filesystem::path& path, const headless::HeadlessPlatform& headless,
                  std::ostream* progress);

    // The clock has advanced to `time`: writes every frame whose moment it has reached, all
    // showing what the display shows now.
    void advance(const platform::TimerTime& time);
    // Closes the file and ends the progress line.
    void finish();

    std::int64_t frames() const { return frames_; }

private:
    void showProgress();

    Y4mFile file_;
    const headless::HeadlessPlatform& headless_;
    std::ostream* progress_;
    std::int64_t frames_ = 0;
};

}  // namespace crescent::capture
