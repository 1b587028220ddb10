// A night unattended: the real desktop program as a screen saver on Xvfb, its show's clock run
// fast (crescent-fast), through eight hours of show. Its memory stays flat from the second
// repetition on, the speaker's timeline is to the last change the one the headless platform
// gives for the same eight hours, and its counters are nowhere near their range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_child.h"
#include "night_run.h"
#include "x_display.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t hours = nightHours;
constexpr std::int64_t endUnits = nightEndUnits;
constexpr std::int64_t endPeriod = nightEndPeriod;
// How many times faster than the wall clock the show runs: eight hours in about a minute, where
// the machine keeps up; on a busy one the show only runs slower.
constexpr const char* speedup = "500";

struct Timeline {
    std::int64_t changes = 0;
    std::uint64_t hash = 0xCBF29CE484222325u;
    platform::SpeakerChange last;
};

// The changes before the end, hashed as crescent-fast hashes them.
Timeline timelineOf(const std::vector<platform::SpeakerChange>& changes) {
    Timeline timeline;
    for (const platform::SpeakerChange& change : changes) {
        if (change.period >= endPeriod) break;
        for (const std::uint64_t field :
             {static_cast<std::uint64_t>(change.period), std::uint64_t{change.divisor},
              std::uint64_t{change.periods}}) {
            timeline.hash = (timeline.hash ^ field) * 0x100000001B3u;
        }
        ++timeline.changes;
        timeline.last = change;
    }
    return timeline;
}

TEST(DesktopNight, EightHoursOfShowAsASaverStayFlatAndKeepTheShowsTimeline) {
    if (!installed("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    VirtualDisplay display(640, 480);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    CrescentChild child(Input::nullDevice, Output::pipe,
                        {{"DISPLAY", display.name()},
                         {"XSCREENSAVER_WINDOW", std::nullopt},
                         {"ASAN_OPTIONS", "detect_leaks=0"}},
                        {speedup, std::to_string(hours), "--root"}, CRESCENT_FAST_BINARY);
    ASSERT_EQ(child.waitForExit(540s), 0) << child.errors();

    std::istringstream lines(child.errors());
    std::vector<long> resident;  // kB, as each repetition's sound begins
    Timeline seen;
    std::int64_t finalUnits = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "repetition") {
            long repetition = 0;
            long long period = 0;
            long kilobytes = 0;
            std::string periodWord, rssWord;
            words >> repetition >> periodWord >> period >> rssWord >> kilobytes;
            resident.push_back(kilobytes);
        } else if (word == "changes") {
            std::string hashWord, lastWord, timeWord;
            long long period = 0;
            unsigned divisor = 0;
            unsigned periods = 0;
            long long units = 0;
            words >> seen.changes >> hashWord >> seen.hash >> lastWord >> period >> divisor >>
                periods >> timeWord >> units;
            seen.last = {period, static_cast<std::uint16_t>(divisor),
                         static_cast<std::uint16_t>(periods)};
            finalUnits = units;
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }

    // About 106 s a repetition: some 270 in eight hours.
    ASSERT_GT(resident.size(), 250u) << child.errors();
    const long second = resident[1];
    long highest = second;
    for (std::size_t r = 1; r < resident.size(); ++r) highest = std::max(highest, resident[r]);
    std::cout << "resident: " << resident.front() << " kB at the first repetition, " << second
              << " kB at the second, at most " << highest << " kB after, " << resident.back()
              << " kB at the last\n";
    // Flat: what the second repetition holds is all it ever holds, give or take a few pages.
    EXPECT_LE(highest - second, 256) << "memory grew by " << highest - second << " kB";

    const Timeline expected = timelineOf(runNight().changes);
    EXPECT_EQ(seen.changes, expected.changes);
    EXPECT_EQ(seen.hash, expected.hash) << "the timeline differs from the show's";
    EXPECT_EQ(seen.last, expected.last);
    // The show's time went on to the end and a little past it, where the stop was answered.
    EXPECT_GE(finalUnits, endUnits);
    EXPECT_LT(finalUnits, endUnits + platform::timerUnitsPerSecond);
    // The counters: periods and timer units are 64-bit; after eight hours the period count is
    // not a hundredth of what even 32 bits would hold, nor the units a hundred-thousandth of
    // 64 bits.
    EXPECT_LT(seen.last.period, std::numeric_limits<std::int32_t>::max() / 100);
    EXPECT_LT(finalUnits, std::numeric_limits<std::int64_t>::max() / 100'000);
}

}  // namespace
}  // namespace crescent::testing
