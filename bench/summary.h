// The table printed after the runs: each of our hot paths beside the reference measured in the
// same run, as a ratio of times with the goal it has to meet.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace crescent::bench {

// What a row compares: wall time, or the CPU time of the whole process (every thread of it,
// a software rasteriser's included).
enum class Measure { wallTime, processTime };

// One row: the time of our benchmarks (summed) over the time of the reference benchmarks
// (summed), or over a fixed reference time when no benchmark stands for it.
struct Comparison {
    std::string what;
    std::vector<std::string> ours;
    std::string referenceLabel;
    std::vector<std::string> reference;
    double fixedReferenceSeconds = 0;
    // Met when ours / reference is at most this; 0 for a row shown for its information only.
    double mostRatio = 0;
    std::string goalText;
    Measure measure = Measure::wallTime;
};

// The console output as usual, and at the end the comparison table in Markdown, ready for
// docs/performance.md. Times are wall time per iteration (the timed part only, where a benchmark
// times its iterations itself), or process time where the row says so, the median of the
// repetitions where there are any.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::vector<Comparison> comparisons)
        : comparisons_(std::move(comparisons)) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Seconds per iteration of `name`; negative when it did not run.
    double secondsOf(const std::string& name, Measure measure) const;
    // The sum over `names`; negative when any of them did not run.
    double sumOf(const std::vector<std::string>& names, Measure measure) const;

    struct Times {
        std::vector<double> repetitions;
        double median = -1;
    };
    std::vector<Comparison> comparisons_;
    std::map<std::pair<std::string, Measure>, Times> times_;
};

}  // namespace crescent::bench
