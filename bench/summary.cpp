/*
 * Gathers the times of the benchmark runs as the library reports them, and prints the comparison
 * table once they are all in. ReportRuns files each run's time by benchmark name and measure;
 * Finalize looks them up through sumOf and secondsOf. A negative time means "not run" all the way
 * from the lookup to the printed cell, so a benchmark left out by a filter spoils only the rows
 * that name it.
 */
#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace crescent::bench {

namespace {

// Takes a copy because it sorts, and needs at least one value. An even count averages the middle
// two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The benchmark's name and arguments, without the words the library adds for its settings
// ("manual_time" and the like).
std::string nameOf(const benchmark::BenchmarkReporter::Run& run) {
    const benchmark::BenchmarkName& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

double secondsPerIteration(const benchmark::BenchmarkReporter::Run& run, Measure measure) {
    const double time =
        measure == Measure::wallTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    // The adjusted times are in the run's own unit, and the multiplier is how many of that unit
    // make a second: 250 ms / 1000 = 0.25 s.
    return time / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// Picks the largest unit that leaves at least 1 before the point, with three significant digits:
// 0.0025 s becomes "2.5 ms".
std::string duration(double seconds) {
    char text[32];
    if (seconds < 0) return "not run";
    if (seconds >= 1) {
        std::snprintf(text, sizeof text, "%.3g s", seconds);
    } else if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
    } else if (seconds >= 1e-6) {
        std::snprintf(text, sizeof text, "%.3g µs", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
    }
    return text;
}

// The ratio, and what it means in words: how many times faster, or how many times as long.
std::string ratioText(double ratio) {
    // Finalize asks only for ratios of two positive times, so 1 / ratio has a divisor. 0.5 reads
    // "0.5 (2× faster)", 1.25 reads "1.25 (1.25× as long)".
    char text[64];
    if (ratio < 1) {
        std::snprintf(text, sizeof text, "%.3g (%.3g× faster)", ratio, 1 / ratio);
    } else {
        std::snprintf(text, sizeof text, "%.3g (%.3g× as long)", ratio, ratio);
    }
    return text;
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        // Both measures are filed for every run, since which one counts is known only from the
        // rows read at the end.
        for (const Measure measure : {Measure::wallTime, Measure::processTime}) {
            Times& times = times_[{nameOf(run), measure}];
            if (run.run_type == Run::RT_Iteration) {
                times.repetitions.push_back(secondsPerIteration(run, measure));
            } else if (run.aggregate_name == "median") {
                times.median = secondsPerIteration(run, measure);
            }
        }
    }
}

double SummaryReporter::secondsOf(const std::string& name, Measure measure) const {
    const auto found = times_.find({name, measure});
    if (found == times_.end()) return -1;
    const Times& times = found->second;
    // The library's own median goes first: when it reports aggregates only, no single repetitions
    // arrive here.
    if (times.median >= 0) return times.median;
    return times.repetitions.empty() ? -1 : median(times.repetitions);
}

double SummaryReporter::sumOf(const std::vector<std::string>& names, Measure measure) const {
    double sum = 0;
    for (const std::string& name : names) {
        const double seconds = secondsOf(name, measure);
        // One absent part makes the whole sum absent; adding up the rest would make that side look
        // faster than it is.
        if (seconds < 0) return -1;
        sum += seconds;
    }
    return sum;
}

void SummaryReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::ostream& out = std::cout;
    out << "\nCrescent beside its references (wall time per iteration, or the process's CPU "
           "time where a row says so; the median of the repetitions)\n\n"
        << "| Case | Crescent | Reference | Ratio (ours ÷ reference) | Goal | |\n"
        << "|---|---|---|---|---|---|\n";
    int missed = 0;
    for (const Comparison& row : comparisons_) {
        const double ours = sumOf(row.ours, row.measure);
        const double reference =
            row.reference.empty() ? row.fixedReferenceSeconds : sumOf(row.reference, row.measure);
        // Demanding more than zero rejects the -1 of a missing benchmark and also keeps the
        // division from a zero reference.
        const bool measured = ours > 0 && reference > 0;
        const double ratio = measured ? ours / reference : 0;
        const bool hasGoal = row.mostRatio > 0;
        const bool met = measured && ratio <= row.mostRatio;
        // Only a measured row with a goal can count as missed: 3 ms against 4 ms is 0.75, met for
        // a goal of 0.8 and missed for 0.7.
        if (measured && hasGoal && !met) ++missed;
        const char* verdict = !measured ? "not run" : !hasGoal ? "" : met ? "met" : "**missed**";
        out << "| " << row.what << " | " << duration(ours) << " | " << row.referenceLabel << ": "
            << duration(reference) << " | " << (measured ? ratioText(ratio) : "–") << " | "
            << (row.goalText.empty() ? "–" : row.goalText) << " | " << verdict << " |\n";
    }
    out << '\n' << missed << " goal(s) missed.\n";
}

}  // namespace crescent::bench
