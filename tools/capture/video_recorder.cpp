#include "capture/video_recorder.h"

#include <cstdio>

namespace crescent::capture {

VideoRecorder::VideoRecorder(const std::filesystem::path& path,
                             const headless::HeadlessPlatform& headless, std::ostream* progress)
    : file_(path), headless_(headless), progress_(progress) {}

void VideoRecorder::advance(const platform::TimerTime& time) {
    const std::int64_t due = platform::framesBy(time.units(), videoFramesPerSecond);
    if (due <= frames_) return;
    // Before the graphics display opens and after it closes the window shows nothing.
    file_.writeFrames(headless_.shownPixels(), headless_.shownPalette(), due - frames_);
    const bool newSecond = due / videoFramesPerSecond != frames_ / videoFramesPerSecond;
    frames_ = due;
    if (newSecond) showProgress();
}

void VideoRecorder::finish() {
    file_.close();
    showProgress();
    if (progress_ != nullptr) *progress_ << '\n';
}

void VideoRecorder::showProgress() {
    if (progress_ == nullptr) return;
    char line[64];
    std::snprintf(line, sizeof line, "\rvideo: %.1f s, %lld frames",
                  static_cast<double>(frames_) / videoFramesPerSecond,
                  static_cast<long long>(frames_));
    *progress_ << line << std::flush;
}

}  // namespace crescent::capture
