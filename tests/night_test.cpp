// Eight hours of show, unpaced on the headless platform, as a screen saver runs it all night
// (and under Node.js, the page's build, in the WebAssembly suite): the show reaches the end
// of its eight hours, and the chirps of its last whole repetition are still the show's own,
// tone for tone, period for period, as in the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "night_run.h"

namespace crescent::testing {
namespace {

using platform::SpeakerChange;

// The chirps' figures: a tick of 10 engine periods at 4000 Hz and a buzz of 3 at 40 Hz, twenty
// of each in turn per chirp; 99 periods of rest after each chirp, 198 more after each pass's two
// chirps, and 33 x k after each group's two passes, k from 5 to 24.
constexpr int tonesPerChirp = 40;
constexpr int chirpsPerRepetition = 20 * 2 * 2;
constexpr std::int64_t tickPeriods = 10;
constexpr std::int64_t buzzPeriods = 3;
constexpr std::int64_t chirpRest = 99;
constexpr std::int64_t passRest = 198;

// The tones heard in each repetition: not the silences, nor the rests, which the speaker plays
// as tones far above hearing. A repetition's chirps begin after more than ten seconds without
// a tone heard.
std::vector<std::vector<SpeakerChange>> repetitionsOf(const std::vector<SpeakerChange>& changes) {
    constexpr std::int64_t silence = 10 * platform::timerClockHz / platform::countsPerEnginePeriod;
    std::vector<std::vector<SpeakerChange>> repetitions;
    std::int64_t lastEnd = std::numeric_limits<std::int64_t>::min() / 2;
    for (const SpeakerChange& change : changes) {
        const bool heard = change.divisor != 0 && platform::timerClockHz / change.divisor < 20'000;
        if (!heard) continue;
        if (change.period - lastEnd > silence) repetitions.emplace_back();
        repetitions.back().push_back(change);
        lastEnd = change.period + change.periods;
    }
    return repetitions;
}

// Empty when `tones` are one repetition's chirps by the figures above, with the tick's and the
// buzz's divisors those of 4000 Hz and 40 Hz; otherwise the first thing that is not.
std::string checkChirps(const std::vector<SpeakerChange>& tones) {
    const auto divisorOf = [](int hertz) { return platform::timerClockHz / hertz; };
    if (tones.size() != std::size_t{tonesPerChirp} * chirpsPerRepetition) {
        return std::to_string(tones.size()) + " tones";
    }
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const SpeakerChange& tone = tones[i];
        const bool tick = i % 2 == 0;
        const std::int64_t wantedDivisor = divisorOf(tick ? 4000 : 40);
        if (tone.periods != (tick ? tickPeriods : buzzPeriods) ||
            std::abs(tone.divisor - wantedDivisor) > 1) {
            return "tone " + std::to_string(i) + " is " + std::to_string(tone.periods) +
                   " periods at divisor " + std::to_string(tone.divisor);
        }
        if (i + 1 == tones.size()) break;
        const std::int64_t gap = tones[i + 1].period - (tone.period + tone.periods);
        const std::size_t chirp = i / tonesPerChirp;
        const bool chirpEnds = (i + 1) % tonesPerChirp == 0;
        std::string wrong;
        if (!chirpEnds) {
            if (gap != 0) wrong = "a gap inside a chirp";
        } else if (chirp % 2 == 0) {
            if (gap != chirpRest) wrong = "the rest after a pass's first chirp";
        } else if (chirp % 4 == 1) {
            if (gap != chirpRest + passRest) wrong = "the rest after a group's first pass";
        } else {
            const std::int64_t random = gap - chirpRest - passRest;
            if (random % 33 != 0 || random / 33 < 5 || random / 33 > 24) {
                wrong = "the random rest after a group";
            }
        }
        if (!wrong.empty()) {
            return wrong + ": " + std::to_string(gap) + " periods after tone " + std::to_string(i);
        }
    }
    return {};
}

TEST(Night, EightHoursOfShowKeepTheChirpsToTheirPeriods) {
    const Night night = runNight();
    // The show's time reached the end, and the stop was answered within a second of it.
    EXPECT_GE(night.endUnits, nightEndUnits);
    EXPECT_LT(night.endUnits, nightEndUnits + platform::timerUnitsPerSecond);
    // Stamps never go back.
    for (std::size_t i = 1; i < night.changes.size(); ++i) {
        ASSERT_LE(night.changes[i - 1].period, night.changes[i].period) << "change " << i;
    }
    const auto repetitions = repetitionsOf(night.changes);
    // About 106 s a repetition: some 270 of them in eight hours.
    ASSERT_GT(repetitions.size(), 250u);
    EXPECT_EQ(checkChirps(repetitions.front()), "");
    // The last repetition may be cut short by the end; the one before it is whole.
    EXPECT_EQ(checkChirps(repetitions[repetitions.size() - 2]), "");
    // Its stamps are where eight hours put them: the period count, 64-bit, is not a hundredth
    // of what 32 bits would hold.
    const SpeakerChange& last = repetitions[repetitions.size() - 2].back();
    EXPECT_GT(last.period, nightEndPeriod - 3 * 110 * 582);
    EXPECT_LT(last.period, std::numeric_limits<std::int32_t>::max() / 100);
}

}  // namespace
}  // namespace crescent::testing
