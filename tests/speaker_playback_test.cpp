// The real-time speaker playback under stalls: the tone engine and the chirp passage on a
// scripted wall clock, the show's thread held up at chosen moments while a scripted device keeps
// asking for blocks; the sound it was given, split into its stretches of sound, must be the
// chirps' tones whole, in order, none missing, with silence only between them.
#include "backends/shared/speaker_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/shared/show_pace.h"
#include "backends/shared/show_record.h"
#include "backends/shared/stall_watch.h"
#include "devices/tone_engine.h"
#include "platform/time_units.h"
#include "sound_record.h"

namespace crescent {
namespace {

using platform::SpeakerChange;

constexpr int sampleRate = 48000;
constexpr std::uint16_t tickDivisor = 298;
constexpr std::uint16_t buzzDivisor = 29829;
constexpr std::int64_t millisecond = 1'000'000;  // ns
// Engine periods of 2048 counts of the 1193180 Hz timer clock, in samples.
constexpr double samplesPerPeriod = 2048.0 * sampleRate / 1193180.0;
// Sound stops with a fade of 72 samples that begins at the boundary; its last sample is silent.
constexpr std::int64_t fadeTail = 71;

// Where the show's thread is held up.
enum class Moment { beforePass, insideTick, insideBuzz, atToneBoundary };

const char* nameOf(Moment moment) {
    switch (moment) {
        case Moment::beforePass:
            return "before a pass";
        case Moment::insideTick:
            return "inside a tick";
        case Moment::insideBuzz:
            return "inside a buzz";
        case Moment::atToneBoundary:
            return "at a tone boundary";
    }
    return "";
}

// How the device asks for its blocks: always 512 samples, two blocks ahead of what it plays;
// blocks of odd and changing sizes; or 512 samples, but not asking at all for 120 ms at some
// point and then for everything it missed at once.
enum class Device { steady, oddSizes, late };

const char* nameOf(Device device) {
    switch (device) {
        case Device::steady:
            return "steady";
        case Device::oddSizes:
            return "odd sizes";
        case Device::late:
            return "late";
    }
    return "";
}

// One pass of the cricket scene: two chirps of twenty ticks and buzzes, each followed by a rest
// of 3 ticks, then a rest of 6.
void playChirpPass(ToneEngine& engine) {
    for (int chirp = 1; chirp <= 2; ++chirp) {
        for (int i = 1; i <= 20; ++i) {
            playTone(engine, 4000, 0.3f);
            playTone(engine, 40, 0.07f);
        }
        playTone(engine, 0, 3.0f);
    }
    playTone(engine, 0, 6.0f);
}

// The tones that sound, as the engine handed them over, rests left out.
std::vector<SpeakerChange> soundingOf(const std::vector<SpeakerChange>& changes) {
    std::vector<SpeakerChange> sounding;
    for (const SpeakerChange& change : changes) {
        if (change.divisor == tickDivisor || change.divisor == buzzDivisor) {
            sounding.push_back(change);
        }
    }
    return sounding;
}

struct Stall {
    Moment moment;
    std::int64_t milliseconds;  // 0: no stall
};

// The desktop's arrangement on a scripted clock: the show's pace against the wall clock, the
// engine counting periods on the show's time, the device asking for blocks on the wall clock.
// The sound's record is kept as the desktop keeps it.
class ScriptedRun final : platform::Clock, platform::Speaker, LeaveCheck {
public:
    ScriptedRun(Device device, Stall stall) : device_(device), stall_(stall) {
        playback_.keepRecord();
        record_.soundOpened(sampleRate);
    }

    // Two passes of the chirp passage, then the rests played out and a second more rendered.
    void run() {
        for (int pass = 1; pass <= 2; ++pass) {
            if (pass == 2 && due(Moment::beforePass)) holdUp();
            playChirpPass(engine_);
        }
        while (engine_.running()) engine_.waitOnePeriod();
        advanceTo(wall_ + 1000 * millisecond);
    }

    const std::vector<std::int16_t>& heard() const { return heard_; }
    std::vector<SpeakerChange> soundingChanges() const { return soundingOf(changes_); }
    bool stalled() const { return stalled_; }
    testing::Record record() const { return testing::parseRecord(recordText_); }

private:
    bool due(Moment moment) const {
        return !stalled_ && stall_.milliseconds > 0 && stall_.moment == moment;
    }

    // The show's thread does nothing for the stall's length; the device goes on.
    void holdUp() {
        stalled_ = true;
        advanceTo(wall_ + stall_.milliseconds * millisecond);
    }

    void spend(std::int64_t nanoseconds) override {
        advanceTo(std::max(wall_, pace_.spend(nanoseconds, wall_)));
    }
    std::int64_t nowPeriod() const override { return platform::periodAt(pace_.time()); }
    void sleepUntilPeriod(std::int64_t period) override {
        // In the middle of the 7th tick (or buzz) of the second chirp of the first pass.
        const bool inTone = (due(Moment::insideTick) && lastDivisor() == tickDivisor) ||
                            (due(Moment::insideBuzz) && lastDivisor() == buzzDivisor);
        if (inTone && changes_.size() >= 2 * 20 + 1 + 13 &&
            nowPeriod() == changes_.back().period + 1) {
            holdUp();
        }
        advanceTo(std::max(wall_, pace_.reach(platform::startOfPeriod(period), wall_)));
    }

    void change(const SpeakerChange& change) override {
        // The change that ends the 9th tick of the first chirp of the second pass is held up
        // on its way, in the very period the tone changes.
        if (due(Moment::atToneBoundary) && changes_.size() == 2 * (2 * 20 + 1) + 1 + 17) {
            holdUp();
        }
        changes_.push_back(change);
        playback_.change(change);
    }

    void afterWait(Wait) override {}

    std::uint16_t lastDivisor() const { return changes_.empty() ? 0 : changes_.back().divisor; }

    std::size_t nextBlockSize() {
        static constexpr std::size_t odd[] = {300, 1, 777, 97, 512, 1023, 64, 5};
        ++blocks_;
        return device_ == Device::oddSizes ? odd[blocks_ % std::size(odd)] : 512;
    }

    // Runs the device up to wall time `time`: it asks for the next block once it has less
    // than two blocks left to play.
    void advanceTo(std::int64_t time) {
        for (;;) {
            const auto playedBy = static_cast<std::int64_t>(heard_.size()) - 2 * 512;
            std::int64_t asksAt = playedBy * platform::nanosecondsPerSecond / sampleRate;
            // The late device: nothing from 1.2 s to 1.32 s, then everything it missed.
            if (device_ == Device::late && asksAt >= 1200 * millisecond &&
                asksAt < 1320 * millisecond) {
                asksAt = 1320 * millisecond;
            }
            if (asksAt > time) break;
            std::vector<std::int16_t> block(nextBlockSize());
            playback_.fill(block);
            heard_.insert(heard_.end(), block.begin(), block.end());
            while (const auto event = playback_.takeEvent()) record_.sound(*event);
        }
        wall_ = time;
    }

    const Device device_;
    const Stall stall_;
    std::int64_t wall_ = 0;
    shared::ShowPace pace_;
    shared::SpeakerPlayback playback_{sampleRate, 512};
    ToneEngine engine_{*this, *this, *this};
    std::vector<SpeakerChange> changes_;
    std::vector<std::int16_t> heard_;
    std::size_t blocks_ = 0;
    bool stalled_ = false;
    std::string recordText_;
    shared::ShowRecord record_{[this](std::string_view line) {
        recordText_.append(line);
        recordText_ += '\n';
    }};
};

struct Stretch : testing::SoundStretch {
    std::size_t tone = 0;  // the first tone it holds, once checked
};

// Stretches of sound between at least 24 samples (half a millisecond) of exact silence.
std::vector<Stretch> stretchesOf(const std::vector<std::int16_t>& samples) {
    std::vector<Stretch> stretches;
    for (const testing::SoundStretch& stretch : testing::stretchesOf(samples)) {
        stretches.push_back({stretch});
    }
    return stretches;
}

// The tones that sound in `chirps` chirps (two a pass), from their fixed lengths: chirps of twenty
// ticks of 10 periods and buzzes of 3, each chirp closed by a rest.
struct Tone {
    int chirp;
    std::int64_t periods;
};

std::vector<Tone> chirpTones(int chirps) {
    std::vector<Tone> tones;
    for (int chirp = 0; chirp < chirps; ++chirp) {
        for (int i = 0; i < 20; ++i) {
            tones.push_back({chirp, 10});
            tones.push_back({chirp, 3});
        }
    }
    return tones;
}

// The unstalled rendering of `tones`, from silence to silence, starting at sample 0.
std::vector<std::int16_t> renderedAlone(const std::vector<SpeakerChange>& tones,
                                        std::size_t count) {
    SpeakerTimeline timeline;
    for (const SpeakerChange& tone : tones) timeline.push(tone);
    timeline.push({tones.back().period + tones.back().periods, 0, 0});
    SquareWaveRenderer renderer(timeline, sampleRate);
    renderer.setDelay(-platform::firstSampleOfPeriod(tones.front().period, sampleRate));
    std::vector<std::int16_t> samples(count);
    renderer.render(samples);
    return samples;
}

// Checks that `heard` is `tones` (whose changes, as handed over, are `sounding`), each whole and
// in order, none missing, with silence only between them; returns the largest difference, in
// samples, of a stretch's length from the exact length of its tones, and the stretches.
double expectWholeTonesInOrder(const std::vector<std::int16_t>& heard,
                               const std::vector<SpeakerChange>& sounding,
                               const std::vector<Tone>& tones, std::vector<Stretch>& stretches) {
    stretches = stretchesOf(heard);
    EXPECT_EQ(sounding.size(), tones.size());
    double worst = 0;
    std::size_t next = 0;  // the first tone not yet heard
    for (Stretch& stretch : stretches) {
        // The stretch holds the tones from `next` on whose lengths add up to its own: each
        // tone whole, none cut, merged or repeated.
        const double length = static_cast<double>(stretch.end - stretch.first - fadeTail);
        const std::size_t from = next;
        stretch.tone = from;
        std::int64_t periods = 0;
        while (next < tones.size() && tones[next].chirp == tones[from].chirp &&
               periods * samplesPerPeriod < length - 1) {
            periods += tones[next++].periods;
        }
        const double difference = std::abs(length - periods * samplesPerPeriod);
        EXPECT_LE(difference, 1.0) << "the stretch at sample " << stretch.first << " holds tones "
                                   << from << " to " << next - 1;
        worst = std::max(worst, difference);
        if (difference > 1.0 || next > sounding.size()) return worst;
        // And sample for sample it is those tones as they sound with nothing late.
        const std::vector<SpeakerChange> held(sounding.begin() + static_cast<long>(from),
                                              sounding.begin() + static_cast<long>(next));
        const std::size_t count = stretch.end - stretch.first + 100;
        const std::vector<std::int16_t> alone = renderedAlone(held, count);
        EXPECT_TRUE(std::equal(alone.begin(), alone.end(),
                               heard.begin() + static_cast<long>(stretch.first)))
            << "the stretch at sample " << stretch.first;
    }
    EXPECT_EQ(next, tones.size()) << "tones missing";
    return worst;
}

double expectWholeTonesInOrder(const ScriptedRun& run, std::size_t& stretchCount) {
    std::vector<Stretch> stretches;
    const double worst =
        expectWholeTonesInOrder(run.heard(), run.soundingChanges(), chirpTones(4), stretches);
    stretchCount = stretches.size();
    return worst;
}

TEST(SpeakerPlayback, EveryToneSoundsWholeAndInOrderThroughStallsOfTheShow) {
    std::string table;
    for (const Device device : {Device::steady, Device::oddSizes, Device::late}) {
        for (const Moment moment :
             {Moment::beforePass, Moment::insideTick, Moment::insideBuzz, Moment::atToneBoundary}) {
            for (const std::int64_t milliseconds : {0, 10, 50, 100, 200, 500}) {
                SCOPED_TRACE(std::string(nameOf(device)) + " device, " +
                             std::to_string(milliseconds) + " ms " + nameOf(moment));
                ScriptedRun run(device, {moment, milliseconds});
                run.run();
                EXPECT_EQ(run.stalled(), milliseconds > 0);
                std::size_t stretches = 0;
                const double worst = expectWholeTonesInOrder(run, stretches);
                // The record tells the same: the chirps, each tone in its place but where it
                // says why not, and rendered again from it, exactly what was heard.
                const testing::Record record = run.record();
                EXPECT_EQ(testing::chirpsOutOfOrder(record, 0), std::nullopt);
                EXPECT_EQ(testing::tonesOutOfPlace(record, 0), std::nullopt);
                EXPECT_EQ(testing::movesOutOfRule(record), std::nullopt);
                EXPECT_EQ(testing::compareWithRendered(run.heard(),
                                                       testing::replay(record, run.heard().size()))
                              .difference,
                          std::nullopt);
                char line[160];
                std::snprintf(line, sizeof line, "%-9s %-18s %3lld ms: %zu stretches, worst %.2f\n",
                              nameOf(device), nameOf(moment), static_cast<long long>(milliseconds),
                              stretches, worst);
                table += line;
            }
        }
    }
    std::printf("%s", table.c_str());
}

// Writes into `record` that tone `tone` was moved, later by `late` samples than the latency it
// started with covered, and that the latency then grew by `raised`.
void moveBefore(testing::Record& record, std::size_t tone, std::int64_t late, std::int64_t raised) {
    const std::int64_t latency = record.tones[tone].latency;
    const auto step = std::find_if(
        record.steps.begin(), record.steps.end(),
        [&](const testing::Record::Step& each) { return !each.isBreak && each.index == tone; });
    record.steps.insert(step, {true, record.breaks.size()});
    record.breaks.push_back({"moved", record.tones[tone].sample, latency + late, latency + raised});
}

// The checks a real-time sound test makes with the record, each shown a sound or a record with
// one fault of a kind a device or the renderer could make: each must find it, and none may
// find anything in the sound and record as they were.
TEST(SoundRecord, TheChecksFindEveryFaultOfTheSoundOrItsRecord) {
    ScriptedRun run(Device::steady, {Moment::beforePass, 0});
    run.run();
    const testing::Record record = run.record();
    const std::vector<std::int16_t>& heard = run.heard();
    ASSERT_GT(record.tones.size(), 60u);
    // Inside the second chirp: the start of its tenth tick, and a block's length.
    const std::int64_t tick = record.tones[41 + 18].sample;
    const auto at = static_cast<long>(tick) + 100;
    constexpr long block = 512;
    const auto period = static_cast<std::int64_t>(samplesPerPeriod);
    struct Fault {
        const char* name;
        std::function<void(std::vector<std::int16_t>&)> onTheSound;
        std::function<void(testing::Record&)> onTheRecord;
    };
    const Fault faults[] = {
        {"a block played twice",
         [&](auto& sound) {
             sound.insert(sound.begin() + at, heard.begin() + at - block, heard.begin() + at);
         },
         nullptr},
        {"a block lost",
         [&](auto& sound) { sound.erase(sound.begin() + at, sound.begin() + at + block); },
         nullptr},
        {"a sign held", [&](auto& sound) { std::fill_n(sound.begin() + at, 30, sound[at]); },
         nullptr},
        {"a tick played a period long",
         [&](auto& sound) {
             sound.insert(sound.begin() + at, heard.begin() + at, heard.begin() + at + period);
         },
         nullptr},
        {"a tone recorded a period late", nullptr,
         [&](testing::Record& faulty) {
             for (auto& tone : faulty.tones)
                 if (tone.sample > tick) tone.sample += period;
         }},
        {"a tone recorded a period early", nullptr,
         [&](testing::Record& faulty) {
             for (auto& tone : faulty.tones)
                 if (tone.sample > tick) tone.sample -= period;
         }},
        {"a tick of 11 periods", nullptr,
         [&](testing::Record& faulty) { faulty.tones[41 + 18].change.periods = 11; }},
        {"a tone moved that the latency covered", nullptr,
         [&](testing::Record& faulty) { moveBefore(faulty, 41 + 18, 0, 0); }},
        {"a tone moved with the latency left below its lateness", nullptr,
         [&](testing::Record& faulty) { moveBefore(faulty, 41 + 18, 100, 0); }},
    };
    const auto findings = [](const std::vector<std::int16_t>& sound, const testing::Record& made) {
        int found = 0;
        found += testing::chirpsOutOfOrder(made, 0).has_value();
        found += testing::tonesOutOfPlace(made, 0).has_value();
        found += testing::movesOutOfRule(made).has_value();
        found += testing::compareWithRendered(sound, testing::replay(made, sound.size()))
                     .difference.has_value();
        return found;
    };
    EXPECT_EQ(findings(heard, record), 0);
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        std::vector<std::int16_t> sound = heard;
        testing::Record made = record;
        if (fault.onTheSound) fault.onTheSound(sound);
        if (fault.onTheRecord) fault.onTheRecord(made);
        EXPECT_GE(findings(sound, made), 1);
    }
}

// A show that runs on time while its changes reach the sound's side late, as on a machine
// whose every core is busy: the chirp passage on a scripted clock, each change handed over
// between `lateness.least` and `lateness.most` ms after the show made it (in the order made,
// at random within those bounds) while the wall clock is within the load, and at once
// otherwise. A steady device asks for blocks of 512 samples, two blocks ahead of what it
// plays. After `passes` passes the engine runs dry, and after a second of silence one more
// pass starts the sound afresh.
class LateDeliveryRun final : platform::Clock, platform::Speaker, LeaveCheck {
public:
    struct Lateness {
        std::int64_t least;  // ms
        std::int64_t most;   // ms
    };

    LateDeliveryRun(Lateness lateness, std::int64_t loadFrom, std::int64_t loadUntil)
        : lateness_(lateness), loadFrom_(loadFrom), loadUntil_(loadUntil) {}

    void run(int passes) {
        for (int pass = 1; pass <= passes + 1; ++pass) {
            if (pass == passes + 1) {
                while (engine_.running()) engine_.waitOnePeriod();
                spend(1000 * millisecond);
                latencyBeforeLastPass_ = playback_.renderer().latency();
            }
            playChirpPass(engine_);
        }
        while (engine_.running()) engine_.waitOnePeriod();
        advanceTo(wall_ + 1000 * millisecond);
    }

    const std::vector<std::int16_t>& heard() const { return heard_; }
    std::vector<SpeakerChange> soundingChanges() const { return soundingOf(changes_); }
    const SquareWaveRenderer& renderer() const { return playback_.renderer(); }
    std::int64_t highestLatency() const { return highestLatency_; }
    std::int64_t latencyBeforeLastPass() const { return latencyBeforeLastPass_; }
    std::int64_t changesDelayed() const { return changesDelayed_; }

private:
    struct Delivery {
        std::int64_t at;  // ns of wall time
        SpeakerChange change;
    };

    void spend(std::int64_t nanoseconds) override {
        advanceTo(std::max(wall_, pace_.spend(nanoseconds, wall_)));
    }
    std::int64_t nowPeriod() const override { return platform::periodAt(pace_.time()); }
    void sleepUntilPeriod(std::int64_t period) override {
        advanceTo(std::max(wall_, pace_.reach(platform::startOfPeriod(period), wall_)));
    }
    void afterWait(Wait) override {}

    void change(const SpeakerChange& change) override {
        changes_.push_back(change);
        std::int64_t at = wall_;
        if (wall_ >= loadFrom_ && wall_ < loadUntil_) {
            // A small linear congruential generator: the same lateness on every run.
            random_ = random_ * 6364136223846793005ULL + 1442695040888963407ULL;
            const auto spread = static_cast<std::uint64_t>(lateness_.most - lateness_.least + 1);
            at += (lateness_.least + static_cast<std::int64_t>((random_ >> 33) % spread)) *
                  millisecond;
            ++changesDelayed_;
        }
        // A change never overtakes the one before it.
        if (!inFlight_.empty()) at = std::max(at, inFlight_.back().at);
        inFlight_.push_back({at, change});
        advanceTo(wall_);
    }

    // Runs the device and the deliveries up to wall time `time`.
    void advanceTo(std::int64_t time) {
        for (;;) {
            const auto playedBy = static_cast<std::int64_t>(heard_.size()) - 2 * 512;
            const std::int64_t asksAt = playedBy * platform::nanosecondsPerSecond / sampleRate;
            const std::int64_t arrives = inFlight_.empty() ? time + 1 : inFlight_.front().at;
            if (arrives <= time && arrives <= asksAt) {
                playback_.change(inFlight_.front().change);
                inFlight_.erase(inFlight_.begin());
                continue;
            }
            if (asksAt > time) break;
            std::vector<std::int16_t> block(512);
            playback_.fill(block);
            heard_.insert(heard_.end(), block.begin(), block.end());
            highestLatency_ = std::max(highestLatency_, playback_.renderer().latency());
            latencies_.push_back({asksAt, playback_.renderer().latency()});
        }
        wall_ = time;
    }

public:
    // The latency at wall time `time` (ns), as the device last asked for a block before it.
    std::int64_t latencyAt(std::int64_t time) const {
        std::int64_t latency = 0;
        for (const auto& [at, value] : latencies_) {
            if (at > time) break;
            latency = value;
        }
        return latency;
    }

private:
    const Lateness lateness_;
    const std::int64_t loadFrom_;
    const std::int64_t loadUntil_;
    std::int64_t wall_ = 0;
    shared::ShowPace pace_;
    shared::SpeakerPlayback playback_{sampleRate, 512};
    ToneEngine engine_{*this, *this, *this};
    std::vector<SpeakerChange> changes_;
    std::vector<Delivery> inFlight_;
    std::vector<std::int16_t> heard_;
    std::uint64_t random_ = 2026;
    std::int64_t changesDelayed_ = 0;
    std::int64_t highestLatency_ = 0;
    std::int64_t latencyBeforeLastPass_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> latencies_;  // wall ns, samples
};

// The breaks of `kind` the renderer logged, by sample.
std::vector<std::int64_t> breaksOf(const SquareWaveRenderer& renderer,
                                   SquareWaveRenderer::BreakKind kind) {
    std::vector<std::int64_t> samples;
    for (std::int64_t i = 0; i < renderer.breakCount(); ++i) {
        if (renderer.breakAt(i).kind == kind) samples.push_back(renderer.breakAt(i).sample);
    }
    return samples;
}

TEST(SpeakerPlayback, ASustainedLatenessCostsOneLongerSilenceAndTheLatencyStaysUnderItsCap) {
    using Kind = SquareWaveRenderer::BreakKind;
    // The latency's floor: two blocks and 25 ms; its cap: 250 ms.
    constexpr std::int64_t floor = 2 * 512 + sampleRate * 25 / 1000;
    constexpr std::int64_t cap = sampleRate / 4;
    struct Row {
        LateDeliveryRun::Lateness lateness;
        std::size_t moves;  // 0: any number
    };
    // Every change late by 30 to 120 ms for 10 s, from the second pass on: one move. Late by
    // 120 to 200 ms: however many moves it takes, the latency stays under its cap.
    const Row rows[] = {{{30, 120}, 1}, {{120, 200}, 0}};
    constexpr int passes = 9;  // 14 s
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.lateness.least) + " to " +
                     std::to_string(row.lateness.most) + " ms late");
        LateDeliveryRun run(row.lateness, 1500 * millisecond, 11'500 * millisecond);
        run.run(passes);
        ASSERT_GT(run.changesDelayed(), 500);

        // Every tone whole and in order; the stretches are the chirps but where a tone was
        // moved, and each such break is exactly where the renderer says it moved one.
        std::vector<Stretch> stretches;
        expectWholeTonesInOrder(run.heard(), run.soundingChanges(), chirpTones(2 * passes + 2),
                                stretches);
        const std::vector<std::int64_t> moved = breaksOf(run.renderer(), Kind::moved);
        const std::vector<std::int64_t> started = breaksOf(run.renderer(), Kind::started);
        EXPECT_TRUE(breaksOf(run.renderer(), Kind::cut).empty());
        if (row.moves != 0) {
            EXPECT_EQ(moved.size(), row.moves);
        }
        EXPECT_GE(moved.size(), 1u);
        ASSERT_EQ(started.size(), 2u);
        // Between chirps, exact rests: 20 x 13 + 99 periods from chirp to chirp, 198 more
        // across a pass, unless the chirp starts with a moved tone, after a longer silence;
        // each pass that follows silence starts where the renderer says it started.
        std::size_t chirp = 0;
        std::int64_t chirpStart = 0;  // the first sample of the last chirp
        bool movedSince = false;      // a tone was moved since that chirp started
        for (const Stretch& stretch : stretches) {
            const auto first = static_cast<std::int64_t>(stretch.first);
            const bool moves = std::find(moved.begin(), moved.end(), first) != moved.end();
            movedSince = movedSince || moves;
            if (stretch.tone % 40 != 0) {
                EXPECT_TRUE(moves) << "a chirp broken at sample " << first;
                continue;
            }
            if (chirp == 0 || chirp == 2 * passes) {
                EXPECT_EQ(first, started[chirp == 0 ? 0 : 1]) << "chirp " << chirp;
            } else {
                const double exact = (chirp % 2 == 1 ? 359 : 359 + 198) * samplesPerPeriod;
                const auto distance = static_cast<double>(first - chirpStart);
                if (movedSince) {
                    EXPECT_GT(distance, exact + 1.0) << "chirp " << chirp;
                } else {
                    EXPECT_NEAR(distance, exact, 1.0) << "chirp " << chirp;
                }
            }
            chirpStart = first;
            movedSince = false;
            ++chirp;
        }
        EXPECT_EQ(chirp, 2 * passes + 2);
        // The latency grew, stayed under its cap, and came back to its floor only when the
        // engine had nothing queued.
        EXPECT_GT(run.highestLatency(), floor);
        EXPECT_LE(run.highestLatency(), cap);
        EXPECT_GT(run.latencyBeforeLastPass(), floor);
        EXPECT_EQ(run.renderer().latency(), floor);
        std::printf("%lld to %lld ms late: %zu moved, latency up to %.1f ms\n",
                    static_cast<long long>(row.lateness.least),
                    static_cast<long long>(row.lateness.most), moved.size(),
                    static_cast<double>(run.highestLatency()) * 1000 / sampleRate);
    }
}

TEST(SpeakerPlayback, OnceTheChangesComeInTimeAgainTheLatencyComesBackDownInTheRests) {
    using Kind = SquareWaveRenderer::BreakKind;
    constexpr std::int64_t floor = 2 * 512 + sampleRate * 25 / 1000;
    struct Row {
        const char* name;
        LateDeliveryRun::Lateness lateness;
        std::int64_t loadUntil;  // ms; the load starts at 1.5 s
        std::int64_t backBy;     // ms: the latency is at its floor again by then
    };
    // A single stall of the show's thread: the changes of 100 ms come 100 ms late, once. A
    // load that lasts 10 s: every change 30 to 120 ms late. Fifteen chirp passes last 23.6 s.
    const Row rows[] = {{"a single stall", {100, 100}, 1600, 1600 + 6000},
                        {"a load that lasts", {30, 120}, 11'500, 11'500 + 10'000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LateDeliveryRun run(row.lateness, 1500 * millisecond, row.loadUntil * millisecond);
        run.run(15);
        // The latency rose, and was still up half a second after the load.
        EXPECT_GT(run.latencyAt((row.loadUntil + 500) * millisecond), floor);
        EXPECT_EQ(run.latencyAt(row.backBy * millisecond), floor);
        // Every tone is still whole and in order: only the silences between them were
        // shortened, and only once the load was over.
        std::vector<Stretch> stretches;
        expectWholeTonesInOrder(run.heard(), run.soundingChanges(), chirpTones(2 * 15 + 2),
                                stretches);
        const std::vector<std::int64_t> eased = breaksOf(run.renderer(), Kind::eased);
        EXPECT_GE(eased.size(), 1u);
        for (const std::int64_t sample : eased) {
            EXPECT_GE(sample, row.loadUntil * sampleRate / 1000);
            const bool inside =
                std::any_of(stretches.begin(), stretches.end(), [&](const Stretch& stretch) {
                    return static_cast<std::int64_t>(stretch.first) < sample &&
                           sample < static_cast<std::int64_t>(stretch.end);
                });
            EXPECT_FALSE(inside) << "eased at sample " << sample << ", inside a chirp";
        }
        std::printf("%s: latency up to %.1f ms, eased %zu times\n", row.name,
                    static_cast<double>(run.highestLatency()) * 1000 / sampleRate, eased.size());
    }
}

TEST(StallWatch, TellsADeviceThatWentWithoutSoundFromOneThatAsksLateOrInBursts) {
    // A device asking for blocks of 512 samples (10.67 ms at 48 kHz): `gaps` are the times
    // between its requests, in nanoseconds, repeated `times` times after a first request.
    constexpr std::int64_t block = 10'666'666;
    struct Row {
        const char* device;
        std::vector<std::int64_t> gaps;
        int times;
        int stalls;
    };
    const Row rows[] = {
        {"on time", {block}, 1000, 0},
        // As SDL's disk driver paces itself: 11 ms for every 10.67 ms of sound.
        {"a little slow", {11'000'000}, 1000, 0},
        // Three blocks at once, then the time they last.
        {"in bursts", {0, 0, 3 * block}, 300, 0},
        // 2 ms past the end of what it held is the most that is still taken for lateness.
        {"late once", {block, block, block, block + 2'000'000}, 1, 0},
        {"went without once", {block, block, block, block + 2'000'001}, 1, 1},
        // Stopped for 100 ms, every 43 ms of sound.
        {"stopped", {block, block, block, 100'000'000}, 20, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device);
        shared::StallWatch watch(sampleRate);
        std::int64_t now = 0;
        int stalls = watch.wentWithout(now, 512) ? 1 : 0;
        for (int time = 0; time < row.times; ++time) {
            for (const std::int64_t gap : row.gaps) {
                now += gap;
                stalls += watch.wentWithout(now, 512) ? 1 : 0;
            }
        }
        EXPECT_EQ(stalls, row.stalls);
    }
}

}  // namespace
}  // namespace crescent
