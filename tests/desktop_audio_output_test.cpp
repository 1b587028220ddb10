// The desktop's speaker on SDL's own audio thread: AudioOutput opened on SDL's disk driver,
// whose thread asks for blocks at the device's pace and writes each one to a file, while the
// test's thread hands the changes over as the show's thread does, each when its period begins.
// The file must hold every tone whole, at its pitch and in order, with silence between them.
// Built under ThreadSanitizer too (tests/checks/thread_sanitizer.sh), which watches the two
// threads share the speaker's timeline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/posix/audio_output.h"
#include "backends/shared/show_record.h"
#include "backends/shared/square_wave.h"
#include "platform/time_units.h"
#include "sound_record.h"

namespace crescent::testing {
namespace {

using platform::SpeakerChange;
using Clock = std::chrono::steady_clock;

// What AudioOutput asks for, and the disk driver keeps.
constexpr int sampleRate = 48000;
constexpr double samplesPerPeriod =
    double{platform::countsPerEnginePeriod} * sampleRate / platform::timerClockHz;
// A sound stops with a fade of 72 samples that begins at its end; its last sample is silent.
constexpr std::int64_t fadeTail = 71;
// The rests' tone, above hearing: exact silence.
constexpr std::uint16_t restDivisor = 18;
constexpr std::uint16_t restPeriods = 20;

struct Tone {
    std::uint16_t divisor;
    std::uint16_t periods;
};
// From a shrill tick to a low buzz, each long enough for a few cycles of its pitch.
constexpr Tone tones[] = {{298, 10}, {1193, 30}, {2711, 40}, {29829, 60}};

// Each tone then a rest, then the speaker switched off, as the tone engine hands them over.
std::vector<SpeakerChange> changesOf() {
    std::vector<SpeakerChange> changes;
    std::int64_t period = 0;
    for (const Tone& tone : tones) {
        changes.push_back({period, tone.divisor, tone.periods});
        period += tone.periods;
        changes.push_back({period, restDivisor, restPeriods});
        period += restPeriods;
    }
    changes.push_back({period, 0, 0});
    return changes;
}

std::uintmax_t sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

std::vector<std::int16_t> samplesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples(sizeOf(file) / sizeof(std::int16_t));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    return samples;
}

using Stretch = SoundStretch;

// The wave's samples per cycle in `stretch`, from its first rise out of the low half to its
// last, and how far off that can be, its rises falling on whole samples.
struct Cycle {
    double length = 0;
    double uncertainty = 0;
};

Cycle cycleIn(const std::vector<std::int16_t>& samples, const Stretch& stretch) {
    std::vector<std::size_t> rises;
    for (std::size_t i = stretch.first + 1; i < stretch.end; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) rises.push_back(i);
    }
    if (rises.size() < 2) return {};
    const auto cycles = static_cast<double>(rises.size() - 1);
    return {static_cast<double>(rises.back() - rises.front()) / cycles, 1 / cycles};
}

class DesktopAudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/crescent-audio-output-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file().c_str(), 1);
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path file() const { return folder_ / "speaker.raw"; }

private:
    std::filesystem::path folder_;
};

TEST_F(DesktopAudioOutput, OnSdlsThreadEveryToneSoundsWholeAtItsPitchAndInOrder) {
    std::string lines;
    shared::ShowRecord record([&](std::string_view line) {
        lines.append(line);
        lines += '\n';
    });
    posix::AudioOutput output;
    output.recordTo(&record);
    output.open();
    // Each change when its period begins, as the show hands them over.
    const Clock::time_point start = Clock::now();
    for (const SpeakerChange& change : changesOf()) {
        std::this_thread::sleep_until(
            start + std::chrono::nanoseconds(platform::startOfPeriod(change.period)));
        output.change(change);
    }
    // The sound lags its changes by a quarter of a second at most: the device has rendered
    // them all once it has written half a second more. A device that stops writing fails
    // the test within a minute rather than holding it.
    const std::uintmax_t wanted = sizeOf(file()) + sampleRate / 2 * sizeof(std::int16_t);
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(1);
    while (sizeOf(file()) < wanted && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    output.close();
    ASSERT_GE(sizeOf(file()), wanted) << "SDL's disk driver stopped writing " << file();

    const std::vector<std::int16_t> heard = samplesOf(file());
    const std::vector<Stretch> stretches = stretchesOf(heard);
    ASSERT_EQ(stretches.size(), std::size(tones)) << "one stretch of sound for each tone";
    // The file is what the renderer made, rendered again from its record: after the silence
    // SDL may write before the device starts, sample for sample. A block the device's thread
    // asked for too late (its thread was held up) cuts the tone sounding then, as the record
    // says; the next one starts whole.
    const Record made = parseRecord(lines);
    EXPECT_EQ(made.tones.size(), changesOf().size());
    EXPECT_EQ(tonesOutOfPlace(made, 0), std::nullopt);
    const Comparison comparison = compareWithRendered(heard, replay(made, heard.size()));
    EXPECT_EQ(comparison.difference, std::nullopt);
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        SCOPED_TRACE("tone " + std::to_string(i) + " of divisor " +
                     std::to_string(tones[i].divisor));
        const Stretch& stretch = stretches[i];
        const bool cut = std::any_of(made.breaks.begin(), made.breaks.end(), [&](const auto& gap) {
            const std::int64_t at = gap.sample + comparison.offset;
            return gap.kind == "cut" && at > static_cast<std::int64_t>(stretch.first) &&
                   at <= static_cast<std::int64_t>(stretch.end);
        });
        const double whole = tones[i].periods * samplesPerPeriod + fadeTail;
        const auto length = static_cast<double>(stretch.end - stretch.first);
        if (cut) {
            EXPECT_LT(length, whole);
            continue;
        }
        EXPECT_NEAR(length, whole, 1.0);
        const Cycle cycle = cycleIn(heard, stretch);
        EXPECT_NEAR(cycle.length,
                    sampleRate * static_cast<double>(tones[i].divisor) / platform::timerClockHz,
                    cycle.uncertainty);
        const auto [low, high] =
            std::minmax_element(heard.begin() + static_cast<long>(stretch.first),
                                heard.begin() + static_cast<long>(stretch.end));
        EXPECT_EQ(*high, SquareWaveRenderer::peakLevel);
        EXPECT_EQ(*low, -SquareWaveRenderer::peakLevel);
    }
}

}  // namespace
}  // namespace crescent::testing
