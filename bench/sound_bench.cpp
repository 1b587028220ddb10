// The chirps' sound: one second of the speaker's timeline rendered at 48 kHz, in the blocks of
// 512 samples the desktop's audio callback asks for.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <vector>

#include "backends/shared/speaker_timeline.h"
#include "backends/shared/square_wave.h"
#include "show/scenes.h"
#include "test_machine.h"

namespace crescent::bench {

namespace {

constexpr int sampleRate = 48000;
constexpr std::size_t blockSamples = 512;

// The speaker's changes over the chirps' first second and a little more, moved so that the
// chirps begin at the stream's first sample.
const std::vector<SpeakerChange>& chirpEvents() {
    static const std::vector<SpeakerChange> events = [] {
        testing::TestMachine machine;
        cricketChirps(machine.machine);
        const auto& changes = machine.headless.speakerChanges();
        std::vector<SpeakerChange> result;
        const std::int64_t first = changes.front().period;
        const std::int64_t periodsPerSecond =
            platform::timerClockHz / platform::countsPerEnginePeriod + 1;
        for (const platform::SpeakerChange& change : changes) {
            if (change.period - first > periodsPerSecond) break;
            result.push_back({change.period - first, change.divisor, change.periods});
        }
        return result;
    }();
    return events;
}

void chirpsOneSecond(benchmark::State& state) {
    const std::vector<SpeakerChange>& events = chirpEvents();
    std::array<std::int16_t, blockSamples> block{};
    std::optional<SpeakerTimeline> timeline;
    std::optional<SquareWaveRenderer> renderer;
    for (auto _ : state) {
        state.PauseTiming();
        renderer.reset();
        timeline.emplace(events.size() + 1);
        for (const SpeakerChange& event : events) timeline->push(event);
        renderer.emplace(*timeline, sampleRate);
        state.ResumeTiming();
        for (int rendered = 0; rendered < sampleRate; rendered += blockSamples) {
            const std::size_t count = std::min<std::size_t>(blockSamples, sampleRate - rendered);
            renderer->render(std::span<std::int16_t>(block.data(), count));
            benchmark::DoNotOptimize(block.data());
        }
        benchmark::ClobberMemory();
    }
    // Seconds of sound per second of rendering: the multiple of real time.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["speaker_changes"] = static_cast<double>(events.size());
}

}  // namespace

BENCHMARK(chirpsOneSecond)->Name("Chirps/one_second")->Unit(benchmark::kMicrosecond);

}  // namespace crescent::bench
