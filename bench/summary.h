// The table printed after the runs: each of our hot paths beside the reference measured in the
// same run, as a ratio of times with the goal it has to meet.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace crescent::bench {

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
};

// The console output as usual, and at the end the comparison table in Markdown, ready for the
// README. Times are wall time per iteration (the timed part only, where a benchmark times its
// iterations itself), the median of the repetitions where there are any.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(std::vector<Comparison> comparisons)
        : comparisons_(std::move(comparisons)) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Seconds per iteration of `name`; negative when it did not run.
    double secondsOf(const std::string& name) const;
    // The sum over `names`; negative when any of them did not run.
    double sumOf(const std::vector<std::string>& names) const;

    std::vector<Comparison> comparisons_;
    std::map<std::string, std::vector<double>> repetitions_;
    std::map<std::string, double> medians_;
};

}  // namespace crescent::bench
