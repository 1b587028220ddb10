// crescent_bench: every benchmark, then the table of ratios against the references and goals.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "summary.h"

namespace {

using crescent::bench::Comparison;

// One floor for each part of the show, added up as the reference for the whole repetition. The fan
// counts once, by its memset floor; its store floor is left out, as it times the same lines again.
const std::vector<std::string> floors{"Bars/floor",
                                      "Fan/memset_floor",
                                      "MirrorPicture/floor/1",
                                      "MirrorPicture/floor/2",
                                      "MirrorPicture/floor/3",
                                      "Moon/floor"};

// Rows find their benchmarks by name, so each string has to match a registered name to the letter,
// with the argument suffix where there is one. The compiler checks none of this: a renamed
// benchmark must be renamed here too.
std::vector<Comparison> comparisons() {
    std::vector<Comparison> rows{
        {"Fan: 29,970 lines",
         {"Fan/crescent"},
         "SDL software renderer",
         {"Fan/sdl_software"},
         0,
         0.5,
         "≤ 0.5 (≥ 2× faster)"},
        {"Fan: 29,970 lines", {"Fan/crescent"}, "memset floor", {"Fan/memset_floor"}, 0, 3, "≤ 3"},
        {"Fan: 29,970 lines",
         {"Fan/crescent"},
         "one store per pixel, no decisions",
         {"Fan/store_floor"},
         0,
         0,
         ""},
        {"Bars: 191 rows, 168 scrolls",
         {"Bars/crescent"},
         "memmove + memset floor",
         {"Bars/floor"},
         0,
         1.5,
         "≤ 1.5"},
    };
    // The suffixes are those that DenseRange(1, 3) adds to the registered name, as in
    // "MirrorPicture/floor/2".
    for (const char* k : {"1", "2", "3"}) {
        rows.push_back({std::string("Mirror picture ") + k,
                        {std::string("MirrorPicture/crescent/") + k},
                        "floor of the bytes touched",
                        {std::string("MirrorPicture/floor/") + k},
                        0,
                        3,
                        "≤ 3"});
    }
    rows.push_back({"Moon: 3 circles, 3 fills",
                    {"Moon/crescent"},
                    "floor of the bytes touched",
                    {"Moon/floor"},
                    0,
                    3,
                    "≤ 3"});
    rows.push_back({"Whole repetition, unpaced",
                    {"Repetition/crescent"},
                    "sum of the floors above",
                    floors,
                    0,
                    3,
                    "≤ 3"});
    rows.push_back({"Presentation: palette conversion of the frame",
                    {"Presentation/crescent_convert"},
                    "SDL_BlitSurface INDEX8 → ARGB8888",
                    {"Presentation/sdl_blit"},
                    0,
                    1,
                    "≤ 1 (as fast as SDL)"});
    // A presented frame as a whole, each way of scaling, for information: on SDL's software
    // renderer (the dummy video driver) unless SDL_VIDEODRIVER asks for another.
    for (const char* frames : {"fan", "whole"}) {
        // The std::string makes this a comparison of text; two plain char pointers would be
        // compared by address.
        const std::string what = std::string("Presentation: a frame of the ") +
                                 (frames == std::string("fan") ? "fan" : "show, every row new") +
                                 ", scaled by the CPU (process CPU time)";
        // These benchmarks are registered with MeasureProcessCPUTime, hence the process time here,
        // and only in builds that define CRESCENT_BENCH_DESKTOP, while the rows are listed in
        // every build.
        rows.push_back({what,
                        {std::string("Presentation/window_cpu_scaling/") + frames},
                        "the same scaled by the renderer",
                        {std::string("Presentation/window_gpu_scaling/") + frames},
                        0,
                        0,
                        "",
                        crescent::bench::Measure::processTime});
    }
    // No benchmark serves as reference here, so the list is empty and the fixed 1.0 stands in for
    // it: one second of sound. A ratio of 0.001 then means that second is made in one millisecond.
    rows.push_back({"Sound: 1 s of chirps at 48 kHz",
                    {"Chirps/one_second"},
                    "real time",
                    {},
                    1.0,
                    0.001,
                    "≤ 0.001 (> 1000× real time)"});
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    // Five repetitions by default, reported by their aggregates; flags given on the command
    // line come later and win.
    std::vector<char*> arguments{argv[0]};
    // The library takes pointers to writable characters, so the default flags live in named
    // strings. `arguments` holds pointers into them, and they must stay alive and unchanged while
    // it is in use.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    std::string minTime = "--benchmark_min_time=0.2";
    arguments.push_back(repetitions.data());
    arguments.push_back(aggregatesOnly.data());
    arguments.push_back(minTime.data());
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    // Initialize takes out the flags it knows and lowers `count` to match. Whatever is left
    // besides the program's name is unknown, and the next line reports it and ends the run with
    // status 1 before anything is timed.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    crescent::bench::SummaryReporter reporter(comparisons());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
