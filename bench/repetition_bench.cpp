// A whole repetition of the show on the headless platform, unpaced: the virtual clock takes
// every cost at once, and the tone waits run instantly.
#include <benchmark/benchmark.h>

#include "backends/headless/headless_platform.h"
#include "program/start_program.h"
#include "show_record.h"

namespace crescent::bench {

namespace {

void repetitionCrescent(benchmark::State& state) {
    for (auto _ : state) {
        headless::HeadlessPlatform headless;
        OneRepetition repetition;
        benchmark::DoNotOptimize(startProgram(headless.platform(), &repetition));
    }
}

}  // namespace

BENCHMARK(repetitionCrescent)->Name("Repetition/crescent")->Unit(benchmark::kMillisecond);

}  // namespace crescent::bench
