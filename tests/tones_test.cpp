// The tone queue, the tone engine's periods and playTone, on the headless platform's clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devices/tone_engine.h"
#include "devices/tone_queue.h"
#include "expect_failure.h"
#include "platform/time_units.h"
#include "test_machine.h"

namespace crescent {
namespace {

using platform::SpeakerChange;
using testing::failureOf;
using testing::isIllegalFunctionCall;
using testing::TestMachine;

// Stands in as the engine's observer and keeps a copy of each entry it reports, in order. Tests
// read it to tell a call that queued a tone from one that failed or did nothing.
struct Recorder : ToneObserver {
    std::vector<ToneEntry> entries;
    void queued(const ToneEntry& entry) override { entries.push_back(entry); }
};

// A machine recording every queued entry.
struct Tones {
    // Registered before any test code runs, so the recorder sees the very first playTone.
    Tones() { engine.observer = &recorder; }

    std::int64_t now() const { return t.machine.platform.clock.nowPeriod(); }
    // Moves the clock first and then lets the engine work off the periods that have begun, so what
    // a test reads next is the state as of `period`.
    void runUntil(std::int64_t period) {
        t.machine.platform.clock.sleepUntilPeriod(period);
        engine.catchUp();
    }
    // Steps until the engine stops itself, which includes the change that turns the speaker off.
    // Needed because playTone returns while tones are still queued.
    void drain() {
        while (engine.running()) engine.waitOnePeriod();
    }
    // Each change reads as the period it happens in, the divisor and the length in periods.
    // Divisor 0 with no length is the speaker going silent.
    const std::vector<SpeakerChange>& changes() const { return t.headless.speakerChanges(); }

    // Must stay ahead of `engine`, which is bound to a member inside it: members are initialised
    // in the order they are declared.
    TestMachine t;
    ToneEngine& engine = t.machine.tones;
    Recorder recorder;
};

// One table row: the frequency and duration given to playTone, then the units, periods and divisor
// expected from them.
struct Length {
    std::int16_t frequency;
    float duration;
    int units;
    int periods;
    int divisor;
};

// The rows follow 22 units to one of duration, rounded to the nearest, and three periods to two
// units, rounded down. So 0.3 is 6.6, hence 7 units, and 10.5, hence 10 periods. Both stop at
// 65535: 43690 units give exactly that many periods, and a duration of 3000 would be 66000 units.
// A frequency of 4000 divides the 1193182 Hz timer clock into 298.3, kept as 298.
TEST(PlayTone, TurnsDurationsIntoPeriodsAndFrequenciesIntoDivisors) {
    const std::vector<Length> lengths = {
        {4000, 0.3f, 7, 10, 298},
        {40, 0.07f, 2, 3, 29829},
        {0, 3.0f, 66, 99, 18},
        {0, 6.0f, 132, 198, 18},
        {1000, 0.023f, 1, 1, 1193},
        {37, 1.0f, 22, 33, 32248},
        {32767, 1.0f, 22, 33, 36},
        {1000, 1985.9f, 43690, 65535, 1193},
        {1000, 3000.0f, 65535, 65535, 1193},
        {1000, 65535.0f, 65535, 65535, 1193},
        // The random rests of 5 to 24 ticks.
        {0, 5.0f, 110, 165, 18},
        {0, 6.0f, 132, 198, 18},
        {0, 7.0f, 154, 231, 18},
        {0, 8.0f, 176, 264, 18},
        {0, 9.0f, 198, 297, 18},
        {0, 10.0f, 220, 330, 18},
        {0, 11.0f, 242, 363, 18},
        {0, 12.0f, 264, 396, 18},
        {0, 13.0f, 286, 429, 18},
        {0, 14.0f, 308, 462, 18},
        {0, 15.0f, 330, 495, 18},
        {0, 16.0f, 352, 528, 18},
        {0, 17.0f, 374, 561, 18},
        {0, 18.0f, 396, 594, 18},
        {0, 19.0f, 418, 627, 18},
        {0, 20.0f, 440, 660, 18},
        {0, 21.0f, 462, 693, 18},
        {0, 22.0f, 484, 726, 18},
        {0, 23.0f, 506, 759, 18},
        {0, 24.0f, 528, 792, 18},
    };
    for (const Length& row : lengths) {
        // A new machine for each row keeps the queue empty beforehand, so no call has to wait and
        // entry 0 belongs to this row.
        Tones tones;
        EXPECT_EQ(toneUnits(row.duration), row.units) << row.duration;
        EXPECT_EQ(tonePeriods(static_cast<std::uint16_t>(row.units)), row.periods);
        playTone(tones.engine, row.frequency, row.duration);
        ASSERT_EQ(tones.recorder.entries.size(), 1u) << row.duration;
        const ToneEntry entry = tones.recorder.entries[0];
        EXPECT_EQ(entry.kind, 1);
        EXPECT_EQ(entry.periods, row.periods) << row.duration;
        EXPECT_EQ(entry.divisor, row.divisor) << row.frequency;
        // The clock has not moved, so the tone is still in the queue and not yet sounding.
        EXPECT_EQ(tones.engine.pending(), 1);
    }
}

TEST(PlayTone, TheShowsTonesLastAsLongAsTheirPeriodsSay) {
    const struct {
        int periods;
        double milliseconds;
    } cases[] = {{10, 17.16}, {3, 5.15}, {99, 169.93}, {198, 339.85}, {33, 56.64}};
    for (const auto& c : cases) {
        // startOfPeriod counts in nanoseconds, hence the division by a million. The tolerance is
        // half of the last decimal given in the table.
        EXPECT_NEAR(static_cast<double>(platform::startOfPeriod(c.periods)) / 1e6, c.milliseconds,
                    0.005)
            << c.periods;
    }
}

// 33 periods asked for during period 500 run from 501 to 533, and the speaker goes off at 534.
TEST(PlayTone, ATonePlaysItsPeriodsFromTheNextBoundaryThenTheEngineStopsItself) {
    Tones tones;
    tones.runUntil(500);  // an idle engine runs nothing and keeps no periods owed
    EXPECT_TRUE(tones.changes().empty());
    playTone(tones.engine, 37, 1.0f);
    EXPECT_TRUE(tones.engine.running());
    tones.runUntil(505);
    // Periods 501 to 504 are over. The one in progress still counts as remaining, which is why 533
    // shows 1 and not 0.
    EXPECT_EQ(tones.engine.remaining(), 33 - 4);
    tones.runUntil(533);
    EXPECT_EQ(tones.engine.remaining(), 1);
    EXPECT_TRUE(tones.engine.running());
    tones.runUntil(534);
    EXPECT_FALSE(tones.engine.running());
    EXPECT_EQ(tones.engine.remaining(), 0);
    EXPECT_EQ(tones.changes(), (std::vector<SpeakerChange>{{501, 32248, 33}, {534, 0}}));
}

// 0.023 is 0.506 units, which rounds up to 1, and 1.5 periods round down to 1.
TEST(PlayTone, ShortTicksQueueOnePeriod) {
    Tones tones;
    playTone(tones.engine, 1000, 0.023f);
    tones.drain();
    EXPECT_EQ(tones.changes(), (std::vector<SpeakerChange>{{1, 1193, 1}, {2, 0}}));
}

// 0.02 is 0.44 units and rounds to none. The call returns before the frequency is checked, as -1
// would fail with a longer duration.
TEST(PlayTone, DurationsWithNoUnitsDoNothingWhateverTheFrequency) {
    for (const std::int16_t frequency : {5, -1, 1000}) {
        Tones tones;
        playTone(tones.engine, frequency, 0.02f);
        EXPECT_TRUE(tones.recorder.entries.empty());
        EXPECT_FALSE(tones.engine.running());
        tones.runUntil(10);
        EXPECT_TRUE(tones.changes().empty());
    }
}

// The frequency plays no part in a stop, so 5 works as well as 440.
TEST(PlayTone, ZeroDurationSilencesTheSoundingToneAndEmptiesTheQueue) {
    for (const std::int16_t frequency : {440, 5}) {
        Tones tones;
        playTone(tones.engine, 4000, 0.3f);
        playTone(tones.engine, 40, 0.07f);
        tones.runUntil(3);
        // The first tone began at period 1, so two of its ten periods are over.
        ASSERT_EQ(tones.engine.remaining(), 8);
        playTone(tones.engine, frequency, 0.0f);
        EXPECT_EQ(tones.engine.pending(), 0);
        EXPECT_EQ(tones.engine.remaining(), 0);
        EXPECT_FALSE(tones.engine.running());
        tones.runUntil(100);
        // The first change keeps the length planned for it, 10, although the tone was cut after
        // two periods. The second tone leaves no trace, even long after it would have been due.
        EXPECT_EQ(tones.changes(), (std::vector<SpeakerChange>{{1, 298, 10}, {3, 0}}));
    }
}

TEST(PlayTone, StoppingASilentSpeakerChangesNothing) {
    Tones tones;
    tones.engine.stopTones();
    // Queued but not yet started: the queue empties and the speaker never sounded.
    playTone(tones.engine, 1000, 1.0f);
    // Still period 0, one before the tone would have begun, so there is no sound to turn off.
    playTone(tones.engine, 1000, 0.0f);
    EXPECT_EQ(tones.engine.pending(), 0);
    tones.runUntil(100);
    EXPECT_TRUE(tones.changes().empty());
}

// Covers both edges: 65535 and 37 are accepted in the table of lengths, 65535.5 and 36 are refused
// here. Negative zero fails although it compares equal to the zero that stops tones, so the sign
// itself has to be tested. A duration of 3.0e9 gives a different code, overflow.
TEST(PlayTone, FailsOnDurationsAndFrequenciesItCannotPlay) {
    struct Case {
        std::int16_t frequency;
        float duration;
        FailureCode code;
    };
    const std::vector<Case> cases = {
        {1000, -0.0f, FailureCode::illegalFunctionCall},
        {0, -0.0f, FailureCode::illegalFunctionCall},
        {1000, -1.0f, FailureCode::illegalFunctionCall},
        {1000, 65536.0f, FailureCode::illegalFunctionCall},
        {1000, 65535.5f, FailureCode::illegalFunctionCall},
        {1000, 3.0e9f, FailureCode::overflow},
        {36, 1.0f, FailureCode::illegalFunctionCall},
        {1, 1.0f, FailureCode::illegalFunctionCall},
        {-1, 1.0f, FailureCode::illegalFunctionCall},
        {-32768, 1.0f, FailureCode::illegalFunctionCall},
    };
    for (const Case& c : cases) {
        Tones tones;
        const auto failure = failureOf([&] { playTone(tones.engine, c.frequency, c.duration); });
        // Has to end the test on a miss, because the next line reads through `failure`.
        ASSERT_TRUE(failure) << c.frequency << " " << c.duration;
        EXPECT_EQ(failure->code, c.code) << c.frequency << " " << c.duration;
        EXPECT_TRUE(tones.recorder.entries.empty());
    }
}

TEST(PlayTone, ANegativeDurationFailsBeforeAnythingElse) {
    Tones tones;
    playTone(tones.engine, 4000, 0.3f);
    tones.runUntil(2);
    // If -0.0 were taken for 0 here, the call would silence the tone instead of failing.
    EXPECT_TRUE(isIllegalFunctionCall([&] { playTone(tones.engine, 440, -0.0f); }));
    EXPECT_TRUE(tones.engine.running()) << "the sounding tone is not stopped";
    EXPECT_EQ(tones.engine.remaining(), 9);
}

// A bad duration fails at once, with the clock still at 0. A bad frequency is found only after the
// wait for room, which has by then used up time until period 10.
TEST(PlayTone, ChecksTheDurationBeforeTheWaitAndTheFrequencyAfterIt) {
    Tones tones;
    playTone(tones.engine, 4000, 0.3f);
    playTone(tones.engine, 4000, 0.3f);
    EXPECT_TRUE(isIllegalFunctionCall([&] { playTone(tones.engine, 1000, 65536.0f); }));
    EXPECT_EQ(tones.now(), 0);
    EXPECT_TRUE(isIllegalFunctionCall([&] { playTone(tones.engine, 36, 1.0f); }));
    EXPECT_EQ(tones.now(), 10);
    EXPECT_EQ(tones.engine.remaining(), 1);
    // The second tone. The sounding one is not counted as pending, and the failed calls added
    // nothing.
    EXPECT_EQ(tones.engine.pending(), 1);
    EXPECT_EQ(tones.recorder.entries.size(), 2u);
}

// The first two calls return at once, as at most one entry waits and nothing sounds yet. The third
// finds two waiting and has to let time pass.
TEST(PlayTone, WaitsUntilOneEntryWaitsAndTheSoundingToneIsInItsLastPeriod) {
    Tones tones;
    tones.runUntil(40);
    playTone(tones.engine, 4000, 0.3f);
    EXPECT_EQ(tones.now(), 40);
    playTone(tones.engine, 40, 0.07f);
    EXPECT_EQ(tones.now(), 40);
    EXPECT_EQ(tones.engine.pending(), 2);
    // The first tone starts at period 41 and sounds its tenth and last period in period 50.
    playTone(tones.engine, 4000, 0.3f);
    EXPECT_EQ(tones.now(), 50);
    EXPECT_EQ(tones.engine.remaining(), 1);
    EXPECT_EQ(tones.engine.pending(), 2);
    EXPECT_EQ(tones.changes(), (std::vector<SpeakerChange>{{41, 298, 10}}));
}

// One chirp is 20 pairs of 10 and 3 periods and a rest of 99, so 359. Two of them and the closing
// rest of 198 make 916.
TEST(PlayTone, AChirpPassIs916PeriodsOfTonesBackToBack) {
    Tones tones;
    // A tone queued on an idle engine starts at the next period boundary.
    const std::int64_t start = tones.now() + 1;
    for (int chirp = 1; chirp <= 2; ++chirp) {
        for (int i = 1; i <= 20; ++i) {
            playTone(tones.engine, 4000, 0.3f);
            playTone(tones.engine, 40, 0.07f);
        }
        playTone(tones.engine, 0, 3.0f);
    }
    playTone(tones.engine, 0, 6.0f);
    tones.drain();

    // Each tone starts in the period the one before it ends, and is a change of its own with
    // its length, even the pass's closing rest after a rest of the same divisor.
    std::vector<SpeakerChange> expected;
    std::int64_t period = start;
    for (int chirp = 1; chirp <= 2; ++chirp) {
        for (int i = 1; i <= 20; ++i) {
            expected.push_back({period, 298, 10});
            period += 10;
            expected.push_back({period, 29829, 3});
            period += 3;
        }
        expected.push_back({period, 18, 99});
        period += 99;
    }
    expected.push_back({period, 18, 198});
    period += 198;
    // The speaker goes off once, at the very end: a gap between tones would show up as an extra
    // change.
    expected.push_back({period, 0});
    EXPECT_EQ(period - start, 916);
    EXPECT_EQ(tones.changes(), expected);
    EXPECT_EQ(tones.recorder.entries.size(), 2u * (2 * 20 + 1) + 1);
    EXPECT_EQ(tones.engine.pending(), 0);
    EXPECT_EQ(tones.engine.remaining(), 0);
}

// Spending time through the pacer has to run the engine by itself, so this test makes no call to
// catchUp. The tone began at period 1, and at period 5 four of its 33 are over.
TEST(ToneEngine, PacingPointsRunThePeriodsDue) {
    Tones tones;
    playTone(tones.engine, 37, 1.0f);
    // 10 ms of work is 11931.8 timer counts: five whole periods have begun.
    tones.t.machine.pacer.spend(10'000'000);
    EXPECT_EQ(tones.now(), 5);
    EXPECT_EQ(tones.engine.remaining(), 33 - 4);
}

TEST(ToneQueue, KeepsUpTo38EntriesFirstInFirstOut) {
    ToneQueue queue;
    EXPECT_TRUE(queue.empty());
    // Both numbers follow from `i`, so an entry out of order or with mixed fields is noticed.
    auto entry = [](int i) { return ToneEntry{1, std::uint16_t(i), std::uint16_t(1000 + i)}; };
    // Past the end of the storage and round again, so the ring wraps.
    int pushed = 0;
    int popped = 0;
    // The first round pushes a full queue and the later ones 25 each, to replace what was popped.
    // That is 88 pushed and 75 popped, which leaves 13 for the size check and for clear.
    for (int round = 0; round < 3; ++round) {
        while (!queue.full()) queue.push(entry(pushed++));
        EXPECT_EQ(queue.size(), ToneQueue::capacity);
        for (int i = 0; i < 25; ++i) {
            const ToneEntry out = queue.pop();
            EXPECT_EQ(out.periods, popped);
            EXPECT_EQ(out.divisor, 1000 + popped);
            ++popped;
        }
    }
    EXPECT_EQ(queue.size(), pushed - popped);
    queue.clear();
    EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace crescent
