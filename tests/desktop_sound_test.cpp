// The real program's sound, written to a file by SDL's disk audio driver: the first pass of the
// cricket chirps, its tones and rests measured in samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "desktop_child.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

// What the program asks the device for: 16-bit mono at 48 kHz.
constexpr double sampleRate = 48000;
// Engine periods of 2048 counts of the 1193180 Hz timer clock, in samples.
constexpr double samplesPerPeriod = 2048.0 * sampleRate / 1193180.0;

// One chirp: twenty ticks of 10 periods and buzzes of 3 periods, back to back; then a rest of
// 99 periods. Two chirps and a rest of 198 periods make a pass of 916 periods.
constexpr double chirpPeriods = 20 * (10 + 3);
constexpr double chirpStartToChirpStart = chirpPeriods + 99;
constexpr double passPeriods = 2 * chirpStartToChirpStart + 198;
// Sound stops with a fade of 1.5 ms (72 samples) that begins at the boundary and whose last
// sample is already silent: 71 samples still sound after a tone's end.
constexpr double fadeTail = 71;

struct SoundRun {
    std::size_t first = 0;  // first sample that is not zero
    std::size_t end = 0;    // one past the last sample that is not zero
};

// Stretches of sound between stretches of exact digital silence.
std::vector<SoundRun> soundRuns(const std::vector<std::int16_t>& samples,
                                std::size_t shortestSilence) {
    std::vector<SoundRun> runs;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        SoundRun run{i, i + 1};
        std::size_t zeros = 0;
        for (++i; i < samples.size() && zeros < shortestSilence; ++i) {
            zeros = samples[i] == 0 ? zeros + 1 : 0;
            if (zeros == 0) run.end = i + 1;
        }
        runs.push_back(run);
    }
    return runs;
}

// Inside a chirp: the 4 kHz tick changes sign every 6 samples, the 40 Hz buzz holds its sign
// for hundreds. The lengths of the tick and buzz stretches, in the order they sound.
std::vector<std::size_t> toneLengths(const std::vector<std::int16_t>& samples, SoundRun chirp) {
    constexpr std::size_t longestTickHalfCycle = 20;
    std::vector<std::size_t> lengths;
    bool inBuzz = false;
    std::size_t toneStart = chirp.first;
    std::size_t i = chirp.first;
    while (i < chirp.end) {
        std::size_t j = i + 1;
        while (j < chirp.end && (samples[j] < 0) == (samples[i] < 0)) ++j;
        const bool buzz = j - i > longestTickHalfCycle;
        if (i != chirp.first && buzz != inBuzz) {
            lengths.push_back(i - toneStart);
            toneStart = i;
        }
        inBuzz = buzz;
        i = j;
    }
    lengths.push_back(chirp.end - toneStart);
    return lengths;
}

std::vector<std::int16_t> readSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The sound the program hands SDL's disk driver, from the start of the chirps until `wanted`
// samples of them have been written (or five minutes have passed): the driver's own thread
// writes it to a file, pacing itself by sleeping 11 ms per 10.7 ms buffer, a little slower
// than real time, as a real device never runs ahead of the clock either.
std::vector<std::int16_t> chirpsHeard(const std::string& name, std::size_t wanted,
                                      const char* program = CRESCENT_BINARY,
                                      const Arguments& arguments = {}) {
    const std::string path = ::testing::TempDir() + name;
    std::remove(path.c_str());
    CrescentChild child(
        Input::terminal, Output::pipe,
        {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}, {"SDL_DISKAUDIODELAY", "11"}},
        arguments, program);
    // The show reaches the chirps after the opening, the fan, the mirror pictures and the
    // night sky.
    const Clock::time_point end = after(300s);
    std::vector<std::int16_t> samples;
    while (Clock::now() < end) {
        child.readUntil("never printed", 1s);
        samples = readSamples(path);
        const auto first = std::find_if(samples.begin(), samples.end(),
                                        [](std::int16_t sample) { return sample != 0; });
        if (samples.end() - first > static_cast<std::ptrdiff_t>(wanted)) break;
    }
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(2s), 0);
    std::remove(path.c_str());
    return samples;
}

TEST(DesktopSound, FirstChirpPassHasExactToneAndRestLengths) {
    // A pass and the start of the next.
    const auto passSamples = static_cast<std::size_t>(passPeriods * samplesPerPeriod);
    const std::vector<std::int16_t> samples =
        chirpsHeard("crescent_disk_audio.raw", passSamples + 48000);
    const std::vector<SoundRun> runs = soundRuns(samples, 1000);
    ASSERT_GE(runs.size(), 3u) << samples.size() << " samples";

    // Chirp, chirp, then the next pass's first chirp; the stretches between are exact zeros.
    const double first = static_cast<double>(runs[0].first);
    EXPECT_NEAR(static_cast<double>(runs[1].first) - first,
                chirpStartToChirpStart * samplesPerPeriod, 1.0);
    EXPECT_NEAR(static_cast<double>(runs[2].first) - first, passPeriods * samplesPerPeriod, 1.0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(static_cast<double>(runs[i].end - runs[i].first),
                    chirpPeriods * samplesPerPeriod + fadeTail, 1.0)
            << "chirp " << i;
    }

    // The twenty ticks and buzzes of the first chirp. Where a tone meets the next, a half
    // cycle of the tick (6 samples) can run into the buzz's stretch of one sign, at each end.
    const std::vector<std::size_t> lengths = toneLengths(samples, runs[0]);
    ASSERT_EQ(lengths.size(), 40u);
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        const double periods = i % 2 == 0 ? 10 : 3;
        EXPECT_NEAR(static_cast<double>(lengths[i]), periods * samplesPerPeriod, 12.5)
            << "tone " << i;
    }
    EXPECT_NEAR(static_cast<double>(lengths.back()), 3 * samplesPerPeriod + fadeTail, 12.5);
}

// The chirps' tones in the order they sound, 10 periods for a tick and 3 for a buzz.
double tonePeriods(std::size_t index) {
    return index % 2 == 0 ? 10 : 3;
}

TEST(DesktopSound, StallsOfTheShowsThreadOnlyLengthenTheSilencesBetweenWholeTones) {
    // The show's thread held up for 100, 50, 200 and 500 ms, each from the start of a tone of
    // a chirp: the 7th change (a tick of the first chirp), the 60th (a buzz of the second),
    // the 95th (a tick of the second pass) and the 188th (in the second group).
    const std::vector<std::int16_t> samples =
        chirpsHeard("crescent_held_up_audio.raw", 12 * 48000, CRESCENT_HELD_UP_BINARY,
                    {"7=100", "60=50", "95=200", "188=500"});
    // Every stretch of sound is tones of the chirps, whole and in order: the rest of the chirp
    // the last stretch left unfinished, or the start of the next chirp, as many of its ticks
    // and buzzes as the stretch is long.
    std::size_t next = 0;  // the first tone of the chirp not yet heard
    std::size_t cut = 0;   // stretches that hold part of a chirp
    std::vector<SoundRun> runs = soundRuns(samples, 24);
    ASSERT_GE(runs.size(), 12u);
    runs.pop_back();  // the one being written when the program stopped
    for (const SoundRun& run : runs) {
        SCOPED_TRACE("the stretch at sample " + std::to_string(run.first));
        const double length = static_cast<double>(run.end - run.first) - fadeTail;
        const std::size_t from = next;
        double periods = 0;
        while (next < 40 && periods * samplesPerPeriod < length - 1) periods += tonePeriods(next++);
        EXPECT_NEAR(length, periods * samplesPerPeriod, 1.0) << "tones " << from << " to " << next;
        // Inside it, each tone within 0.3 ms of its length: where a tone meets the next, a
        // half cycle of the tick (6 samples) can run into the buzz's stretch of one sign. (The
        // fade-out is left out: a buzz fading out may cross to its other sign.)
        const std::vector<std::size_t> lengths =
            toneLengths(samples, {run.first, run.end - static_cast<std::size_t>(fadeTail)});
        ASSERT_EQ(lengths.size(), next - from);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(lengths[i]), tonePeriods(from + i) * samplesPerPeriod,
                        0.0003 * sampleRate)
                << "tone " << from + i;
        }
        if (next - from < 40) ++cut;
        if (next == 40) next = 0;
    }
    // The stalls of 100 ms and more each cut a chirp in two or three where they struck; the
    // other chirps are whole.
    EXPECT_GE(cut, 6u);
}

}  // namespace
}  // namespace crescent::testing
