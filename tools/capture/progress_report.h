// How far the video has got, on standard error: a bar rewritten in place on a terminal, one
// summary line at the end otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "capture/show_timetable.h"

namespace crescent::capture {

enum class ProgressStyle { bar, summary };

// The figures a progress line shows.
struct ProgressFigures {
    std::int64_t frames = 0;     // frames written so far
    double wallSeconds = 0;      // since the capture started
    double expectedSeconds = 0;  // estimated length of the whole run, in seconds of show
};

// "video  42% [########            ]   3120 frames   2.9x real time   0:31 left", at most 76
// characters however long the run.
std::string progressBar(const ProgressFigures& figures);
// "video: 5989 frames (85.6 s of show) in show.mp4, written at 3.1x real time in 27.4 s"
std::string progressSummary(const ProgressFigures& figures, const std::filesystem::path& file);

// How long the run will last, in seconds of show, from the moments it has reached and the
// show's timetable, which is nearly fixed (only the chirps' rests are random): from each
// checkpoint the rest of its repetition takes what the timetable says, and keys can only
// shorten that.
class RunLengthEstimate {
public:
    RunLengthEstimate(const ShowTimetable& timetable, int repetitions)
        : timetable_(timetable), repetitions_(repetitions) {}

    // The show has reached `checkpoint` at `seconds` of show.
    void reached(Checkpoint checkpoint, double seconds);
    // The whole run's expected length, seen at `seconds` of show.
    double expectedSeconds(double seconds) const;

private:
    ShowTimetable timetable_;
    int repetitions_;
    int repetitionsEnded_ = 0;
    // The latest checkpoint of the repetition under way, and when it was reached; none at the
    // repetition's start.
    std::optional<Checkpoint> latest_;
    double latestSeconds_ = 0;
};

class ProgressReport {
public:
    // The estimate of the run's length reads the show's timetable (showTimetable()).
    ProgressReport(std::ostream& stream, ProgressStyle style, int repetitions,
                   std::filesystem::path file);
    // Ends a bar that is still open, so that what follows starts on a line of its own.
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    void reached(Checkpoint checkpoint, double seconds) { estimate_.reached(checkpoint, seconds); }
    // Redraws the bar, at most a few times a second; `seconds` is how far the show has got.
    void update(std::int64_t framesWritten, double seconds);
    // The video is complete: the final bar or the summary line.
    void finish(std::int64_t frames);

private:
    ProgressFigures figures(std::int64_t frames, double seconds) const;

    std::ostream& stream_;
    ProgressStyle style_;
    std::filesystem::path file_;
    RunLengthEstimate estimate_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDrawn_{};
    bool barOpen_ = false;
};

}  // namespace crescent::capture
