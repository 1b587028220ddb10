// The real-time speaker playback under stalls: the tone engine and the chirp passage on a
// scripted wall clock, the show's thread held up at chosen moments while a scripted device keeps
// asking for blocks; the sound it was given, split into its stretches of sound, must be the
// chirps' tones whole, in order, none missing, with silence only between them.
#include "backends/shared/speaker_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/shared/show_pace.h"
#include "devices/tone_engine.h"
#include "platform/time_units.h"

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

struct Stall {
    Moment moment;
    std::int64_t milliseconds;  // 0: no stall
};

// The desktop's arrangement on a scripted clock: the show's pace against the wall clock, the
// engine counting periods on the show's time, the device asking for blocks on the wall clock.
class ScriptedRun final : platform::Clock, platform::Speaker, LeaveCheck {
public:
    ScriptedRun(Device device, Stall stall) : device_(device), stall_(stall) {}

    // Two passes of the chirp passage, then the rests played out and a second more rendered.
    void run() {
        for (int pass = 1; pass <= 2; ++pass) {
            if (pass == 2 && due(Moment::beforePass)) holdUp();
            for (int chirp = 1; chirp <= 2; ++chirp) {
                for (int i = 1; i <= 20; ++i) {
                    playTone(engine_, 4000, 0.3f);
                    playTone(engine_, 40, 0.07f);
                }
                playTone(engine_, 0, 3.0f);
            }
            playTone(engine_, 0, 6.0f);
        }
        while (engine_.running()) engine_.waitOnePeriod();
        advanceTo(wall_ + 1000 * millisecond);
    }

    const std::vector<std::int16_t>& heard() const { return heard_; }
    // The tones that sound, as the engine handed them over, rests left out.
    std::vector<SpeakerChange> soundingChanges() const {
        std::vector<SpeakerChange> sounding;
        for (const SpeakerChange& change : changes_) {
            if (change.divisor == tickDivisor || change.divisor == buzzDivisor) {
                sounding.push_back(change);
            }
        }
        return sounding;
    }
    bool stalled() const { return stalled_; }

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
};

struct Stretch {
    std::size_t first = 0;  // first sample that is not zero
    std::size_t end = 0;    // one past the last sample that is not zero
};

// Stretches of sound between at least 24 samples (half a millisecond) of exact silence.
std::vector<Stretch> stretchesOf(const std::vector<std::int16_t>& samples) {
    std::vector<Stretch> stretches;
    std::size_t zeros = 24;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= 24) stretches.push_back({i, i});
        stretches.back().end = i + 1;
        zeros = 0;
    }
    return stretches;
}

// The tones that sound in two passes, from their fixed lengths: four chirps of twenty ticks of
// 10 periods and buzzes of 3, each chirp closed by a rest.
struct Tone {
    int chirp;
    std::int64_t periods;
};

std::vector<Tone> chirpTones() {
    std::vector<Tone> tones;
    for (int chirp = 0; chirp < 4; ++chirp) {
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

// Checks the run's sound; returns the largest difference, in samples, of a stretch's length
// from the exact length of its tones, and counts the stretches.
double expectWholeTonesInOrder(const ScriptedRun& run, std::size_t& stretchCount) {
    const std::vector<std::int16_t>& heard = run.heard();
    const std::vector<Stretch> stretches = stretchesOf(heard);
    const std::vector<Tone> tones = chirpTones();
    const std::vector<SpeakerChange> sounding = run.soundingChanges();
    EXPECT_EQ(sounding.size(), tones.size());
    stretchCount = stretches.size();
    double worst = 0;
    std::size_t next = 0;  // the first tone not yet heard
    for (const Stretch& stretch : stretches) {
        // The stretch holds the tones from `next` on whose lengths add up to its own: each
        // tone whole, none cut, merged or repeated.
        const double length = static_cast<double>(stretch.end - stretch.first - fadeTail);
        const std::size_t from = next;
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

}  // namespace
}  // namespace crescent
