// How far the video has got, on standard error: a bar rewritten in place on a terminal, one
// summary line at the end otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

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

// How long the run will last, in seconds of show, from the moments it has reached. The show's
// timetable is nearly fixed: a repetition without keys lasts about 106.5 s, and its chirps,
// from the night sky on, about 80.5 s (their rests are random); keys can only shorten it.
class RunLengthEstimate {
public:
    static constexpr double repetitionSeconds = 106.5;
    static constexpr double chirpsSeconds = 80.5;

    explicit RunLengthEstimate(int repetitions) : repetitions_(repetitions) {}

    // The show has reached checkpoint `moment` at `seconds` of show.
    void reached(std::string_view moment, double seconds);
    // The whole run's expected length, seen at `seconds` of show.
    double expectedSeconds(double seconds) const;

private:
    int repetitions_;
    int repetitionsEnded_ = 0;
    double repetitionStart_ = 0;
    std::optional<double> chirpsStart_;
};

class ProgressReport {
public:
    ProgressReport(std::ostream& stream, ProgressStyle style, int repetitions,
                   std::filesystem::path file);
    // Ends a bar that is still open, so that what follows starts on a line of its own.
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    void reached(std::string_view moment, double seconds) { estimate_.reached(moment, seconds); }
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
