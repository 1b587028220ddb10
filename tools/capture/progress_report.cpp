/*
 * Turns a count of frames written into a bar redrawn in place, or into one summary line at the
 * end. RunLengthEstimate is told of checkpoints as they are reached and predicts the run's length
 * from the timetable; ProgressReport combines that with the wall time and prints the result.
 * Seconds of show and seconds of wall time are kept apart, and speed is their ratio.
 */
#include "capture/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "capture/video_format.h"

namespace crescent::capture {

namespace {

constexpr int barWidth = 20;
constexpr auto redrawInterval = std::chrono::milliseconds(200);

double secondsOf(std::int64_t frames) {
    return static_cast<double>(frames) / videoFramesPerSecond;
}

// Seconds of show written per second of wall time.
double speedOf(const ProgressFigures& figures) {
    // Zero before any wall time has passed, which progressBar shows as an unknown time left.
    return figures.wallSeconds > 0 ? secondsOf(figures.frames) / figures.wallSeconds : 0;
}

std::string minutesAndSeconds(double seconds) {
    // Rounded before the split, so that 59.6 gives 1:00 and not 0:60.
    const auto whole = static_cast<long long>(std::lround(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string progressBar(const ProgressFigures& figures) {
    const double written = secondsOf(figures.frames);
    const double share =
        figures.expectedSeconds > 0 ? std::clamp(written / figures.expectedSeconds, 0.0, 1.0) : 0;
    // Truncated, as the percentage is: a share of 0.375 fills 7 of the 20 cells and reads 37%.
    const int filled = static_cast<int>(share * barWidth);
    const double speed = speedOf(figures);
    // Show time left over speed: 60 s at 4x gives 0:15.
    const std::string left =
        speed > 0 ? minutesAndSeconds(std::max(0.0, figures.expectedSeconds - written) / speed)
                  : "-:--";
    char text[160];
    std::snprintf(text, sizeof text, "video %3d%% [%s%s] %6lld frames %5.1fx real time %6s left",
                  static_cast<int>(share * 100),
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(barWidth - filled), ' ').c_str(),
                  static_cast<long long>(figures.frames), speed, left.c_str());
    return text;
}

std::string progressSummary(const ProgressFigures& figures, const std::filesystem::path& file) {
    char text[96];
    std::snprintf(text, sizeof text, " frames (%.1f s of show) in ", secondsOf(figures.frames));
    char speed[96];
    std::snprintf(speed, sizeof speed, ", written at %.1fx real time in %.1f s", speedOf(figures),
                  figures.wallSeconds);
    return "video: " + std::to_string(figures.frames) + text + file.string() + speed;
}

void RunLengthEstimate::reached(Checkpoint checkpoint, double seconds) {
    latestSeconds_ = seconds;
    if (checkpoint == lastCheckpoint) {
        ++repetitionsEnded_;
        // The next repetition is measured from its own start, with this moment as its zero.
        latest_.reset();
    } else {
        latest_ = checkpoint;
    }
}

double RunLengthEstimate::expectedSeconds(double seconds) const {
    const double repetition = timetable_.repetitionSeconds();
    const double fromLatest = repetition - (latest_ ? timetable_.at(*latest_) : 0.0);
    // With repetitions of 100 s, three in all, and a checkpoint timed at 40 s reached at 40 s, the
    // estimate at 50 s is 50 + (60 - 10) + 2 x 100 = 300 s. A checkpoint that comes late holds the
    // remainder at zero rather than letting it go negative.
    const double repetitionLeft = std::max(0.0, fromLatest - (seconds - latestSeconds_));
    const int laterRepetitions = std::max(0, repetitions_ - repetitionsEnded_ - 1);
    return seconds + repetitionLeft + laterRepetitions * repetition;
}

ProgressReport::ProgressReport(std::ostream& stream, ProgressStyle style, int repetitions,
                               std::filesystem::path file)
    : stream_(stream),
      style_(style),
      file_(std::move(file)),
      estimate_(showTimetable(), repetitions) {}

ProgressReport::~ProgressReport() {
    // Ends a bar line that finish never closed, so that later output starts on its own line.
    if (barOpen_) stream_ << '\n' << std::flush;
}

ProgressFigures ProgressReport::figures(std::int64_t frames, double seconds) const {
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start_;
    return {frames, wall.count(), estimate_.expectedSeconds(seconds)};
}

void ProgressReport::update(std::int64_t framesWritten, double seconds) {
    if (style_ != ProgressStyle::bar) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < redrawInterval) return;
    lastDrawn_ = now;
    stream_ << '\r' << progressBar(figures(framesWritten, seconds)) << std::flush;
    barOpen_ = true;
}

void ProgressReport::finish(std::int64_t frames) {
    ProgressFigures final = figures(frames, secondsOf(frames));
    // The length is now known, so it replaces the estimate: with frames written, the bar ends at
    // 100% and 0:00 left.
    final.expectedSeconds = secondsOf(frames);
    if (style_ == ProgressStyle::bar) {
        stream_ << '\r' << progressBar(final) << '\n' << std::flush;
        barOpen_ = false;
    } else {
        stream_ << progressSummary(final, file_) << '\n' << std::flush;
    }
}

}  // namespace crescent::capture
