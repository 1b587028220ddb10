// The show on the headless platform: scene facts, key skips, the exit path and the pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "failure/run_failure.h"
#include "program/start_program.h"
#include "show/exit_path.h"
#include "show/machine.h"
#include "show/scene_table.h"

namespace crescent {
namespace {

using headless::HeadlessPlatform;
using platform::KeyEntry;
using platform::SpeakerChange;

struct Moment {
    Checkpoint checkpoint;
    std::int64_t polls;
    std::uint32_t randomState;
    std::int16_t fanBase;
    double seconds;
    platform::PixelBytes pixels;
    Palette palette;
};

// Runs the show through startProgram, recording every checkpoint, with keys typed at chosen
// polls or checkpoints, until the chosen number of repetitions has ended.
class ShowRun : public ShowObserver {
public:
    explicit ShowRun(int repetitions = 1, HeadlessPlatform::Options options = {})
        : headless(options), repetitions_(repetitions) {}

    std::map<std::int64_t, std::vector<KeyEntry>> keysAtPoll;
    std::map<Checkpoint, std::vector<KeyEntry>> keysAtCheckpoint;
    std::vector<Moment> checkpoints;
    HeadlessPlatform headless;
    int exitStatus = -1;

    ShowRun& run() {
        exitStatus = startProgram(headless.platform(), this);
        return *this;
    }

    std::vector<Checkpoint> names() const {
        std::vector<Checkpoint> result;
        for (const auto& c : checkpoints) result.push_back(c.checkpoint);
        return result;
    }
    const Moment& at(Checkpoint checkpoint, int occurrence = 1) const {
        for (const auto& c : checkpoints) {
            if (c.checkpoint == checkpoint && --occurrence == 0) return c;
        }
        throw std::out_of_range("no checkpoint " + std::string(checkpointName(checkpoint)));
    }

private:
    void beforePoll(const Machine&, std::int64_t poll) override {
        if (auto it = keysAtPoll.find(poll); it != keysAtPoll.end()) {
            for (KeyEntry key : it->second) headless.typeKey(key);
        }
    }
    void reached(const Machine& machine, Checkpoint checkpoint) override {
        checkpoints.push_back({checkpoint, machine.polls, machine.random.value,
                               machine.show.fanBase, headless.time().seconds(),
                               machine.screen.pixels, machine.screen.palette});
        if (auto it = keysAtCheckpoint.find(checkpoint); it != keysAtCheckpoint.end()) {
            for (KeyEntry key : it->second) headless.typeKey(key);
        }
        if (checkpoint == lastCheckpoint && ++ended_ == repetitions_) endProgram();
    }

    int repetitions_;
    int ended_ = 0;
};

const std::vector<Checkpoint> fullRepetition{
    Checkpoint::bars,    Checkpoint::backdrop, Checkpoint::fan,     Checkpoint::wipe,
    Checkpoint::mirror1, Checkpoint::mirror2,  Checkpoint::mirror3, Checkpoint::moon,
    Checkpoint::sky,     Checkpoint::chirps};

constexpr KeyEntry letterA{'a', 0x1E};
constexpr KeyEntry escapeKey{27, 0x01};
constexpr std::int64_t barPolls = 191;
constexpr std::int64_t fanPolls = 29970;
constexpr std::int64_t copyPolls = 160;

int count(const platform::PixelBytes& pixels, std::uint8_t colour) {
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

// One uninterrupted repetition, shared by the tests that only look at it.
const ShowRun& plainRun() {
    static ShowRun run(2);
    static const bool done = (run.run(), true);
    (void)done;
    return run;
}

TEST(Show, TheSceneTableNamesEveryMomentOnceInTheOrderARepetitionReachesThem) {
    std::vector<Checkpoint> names;
    for (const Scene& scene : scenes) {
        for (auto at = static_cast<int>(scene.firstCheckpoint);
             at <= static_cast<int>(scene.lastCheckpoint); ++at) {
            names.push_back(static_cast<Checkpoint>(at));
        }
    }
    EXPECT_EQ(names, fullRepetition);
    for (const CheckpointRow& row : checkpointRows) {
        EXPECT_EQ(checkpointNamed(row.name), row.checkpoint) << row.name;
    }
    EXPECT_EQ(checkpointNamed("dawn"), std::nullopt);
}

TEST(Show, ARepetitionReachesEveryMomentInOrderAndCountsItsPolls) {
    const ShowRun& run = plainRun();
    std::vector<Checkpoint> two = fullRepetition;
    two.insert(two.end(), fullRepetition.begin(), fullRepetition.end());
    EXPECT_EQ(run.names(), two);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.at(Checkpoint::bars).polls, barPolls);
    EXPECT_EQ(run.at(Checkpoint::fan).polls, barPolls + fanPolls);
    EXPECT_EQ(run.at(Checkpoint::mirror3).polls, barPolls + fanPolls + 3 * copyPolls);
    // Twenty groups of two passes, one poll at the start of each pass.
    EXPECT_EQ(run.at(Checkpoint::chirps).polls, barPolls + fanPolls + 3 * copyPolls + 40);
}

TEST(Show, OpeningLoadsItsRampsAndLeavesTheLastBarsAtTheTop) {
    const Moment& bars = plainRun().at(Checkpoint::bars);
    EXPECT_EQ(bars.palette[128], (platform::Rgb6{63, 0, 63}));
    EXPECT_EQ(bars.palette[191], (platform::Rgb6{63, 63, 63}));
    for (int i = 0; i <= 63; ++i)
        EXPECT_EQ(bars.palette[i], (platform::Rgb6{0, 0, std::uint8_t(i)}));
    for (int i = 64; i <= 127; ++i) {
        EXPECT_EQ(bars.palette[i], (platform::Rgb6{std::uint8_t(i - 64), 0, 63}));
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int textRow = y / 8 + 1;
            const int expected = (textRow <= 23 && x <= 311) ? 168 + textRow : 0;
            ASSERT_EQ(bars.pixels[y * 320 + x], expected) << x << "," << y;
        }
    }
}

TEST(Show, BackdropPaintsRowIInColourIAboveABlackTextRow25) {
    const Moment& backdrop = plainRun().at(Checkpoint::backdrop);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(backdrop.pixels[y * 320 + x], y <= 191 ? y : 0) << x << "," << y;
        }
    }
}

TEST(Show, FanBaseCarriesOverFromOneRepetitionToTheNext) {
    const ShowRun& run = plainRun();
    EXPECT_EQ(run.at(Checkpoint::fan, 1).fanBase, 105);
    EXPECT_EQ(run.at(Checkpoint::fan, 2).fanBase, 19);
    for (int i = 192; i <= 255; ++i) {
        EXPECT_EQ(run.at(Checkpoint::fan).palette[i],
                  (platform::Rgb6{std::uint8_t(i - 192), 0, 0}));
    }
}

TEST(Show, TheWipeLeavesTheWholeScreenBlack) {
    EXPECT_EQ(count(plainRun().at(Checkpoint::wipe).pixels, 0), 64000);
}

TEST(Show, EachMirrorPictureIsSymmetricInTheDefaultPalette) {
    const ShowRun& run = plainRun();
    for (const Checkpoint checkpoint :
         {Checkpoint::mirror1, Checkpoint::mirror2, Checkpoint::mirror3}) {
        const std::string_view name = checkpointName(checkpoint);
        const Moment& picture = run.at(checkpoint);
        int drawn = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 160; ++x) {
                ASSERT_EQ(picture.pixels[y * 320 + x], picture.pixels[y * 320 + 319 - x])
                    << name << " " << x << "," << y;
                drawn += picture.pixels[y * 320 + x] != 0;
            }
        }
        EXPECT_GT(drawn, 1000) << name;
        EXPECT_EQ(picture.palette[32], (platform::Rgb6{0, 0, 63})) << name;
    }
    // Each picture draws 50 x 5 + 25 x 4 random values: the pictures differ.
    EXPECT_NE(run.at(Checkpoint::mirror1).pixels, run.at(Checkpoint::mirror2).pixels);
}

TEST(Show, TheMoonLeavesTheCrescentAndTheDimDisc) {
    const Moment& moon = plainRun().at(Checkpoint::moon);
    EXPECT_EQ(count(moon.pixels, 63), 1427);
    EXPECT_EQ(count(moon.pixels, 9), 2640);
    EXPECT_EQ(count(moon.pixels, 0), 64000 - 1427 - 2640);
    for (int i = 0; i <= 63; ++i) {
        EXPECT_EQ(moon.palette[i], (platform::Rgb6{0, std::uint8_t(i), std::uint8_t(i)}));
    }
}

TEST(Show, TheNightSkyDrawsOnlyInItsCyanRampAndTheSmoothingStaysInItsWindow) {
    const ShowRun& run = plainRun();
    const Moment& moon = run.at(Checkpoint::moon);
    const Moment& sky = run.at(Checkpoint::sky);
    int stars = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t before = moon.pixels[y * 320 + x];
            const std::uint8_t after = sky.pixels[y * 320 + x];
            ASSERT_LE(after, 63);
            const bool smoothed = x >= 185 && x <= 279 && y >= 1 && y <= 120;
            // Outside the smoothing window only stars change pixels, and only black ones.
            if (!smoothed && after != before) {
                ASSERT_EQ(before, 0) << x << "," << y;
                ++stars;
            }
        }
    }
    // Of the 150 stars, those that land on black sky and are not drawn black themselves.
    EXPECT_EQ(stars, 125);
}

TEST(Show, OneChirpPassIs916PeriodsOfGaplessTones) {
    const auto& changes = plainRun().headless.speakerChanges();
    ASSERT_GE(changes.size(), 84u);
    // The chirps open the speaker with the first tick; consecutive changes are the tones of a
    // pass, the tick and buzz alternating with no period in between.
    std::size_t first = 0;
    while (changes[first].divisor != 298) ++first;
    std::int64_t periods = 0;
    std::size_t i = first;
    const std::int64_t start = changes[first].period;
    for (int chirp = 0; chirp < 2; ++chirp) {
        for (int t = 0; t < 20; ++t) {
            EXPECT_EQ(changes[i], (SpeakerChange{changes[i].period, 298, 10}));
            EXPECT_EQ(changes[i + 1], (SpeakerChange{changes[i].period + 10, 29829, 3}));
            EXPECT_EQ(changes[i + 2].period - changes[i + 1].period, 3);
            i += 2;
        }
        EXPECT_EQ(changes[i].divisor, 18);
        EXPECT_EQ(changes[i].periods, 99);
        periods = changes[i].period - start;
        ++i;
    }
    // After the second chirp's rest of 99 periods comes the pass's rest of 198, a change of its
    // own, and the next pass starts at 916.
    EXPECT_EQ(periods, 2 * 20 * 13 + 99);
    EXPECT_EQ(changes[i], (SpeakerChange{start + periods + 99, 18, 198}));
    ++i;
    EXPECT_EQ(changes[i].divisor, 298);
    EXPECT_EQ(changes[i].period - start, 916);
}

TEST(Show, EscapeEndsWithTheCreditLineAndNothingAfterIt) {
    ShowRun run;
    run.keysAtPoll[5] = {escapeKey};
    run.run();
    EXPECT_EQ(run.names(), std::vector<Checkpoint>{});
    EXPECT_EQ(run.headless.textScreen(), std::string(creditLine) + "\r\n");
    EXPECT_EQ(run.headless.output(), "");
    EXPECT_FALSE(run.headless.graphicsOpen());
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(Show, EscapeDuringASceneWithoutPollsActsAtTheNextPoll) {
    ShowRun run;
    run.keysAtCheckpoint[Checkpoint::backdrop] = {escapeKey};
    run.run();
    EXPECT_EQ(run.names(), (std::vector<Checkpoint>{Checkpoint::bars, Checkpoint::backdrop}));
    EXPECT_EQ(run.headless.textScreen(), std::string(creditLine) + "\r\n");
}

TEST(Show, AKeySkipsEachPollingSceneToItsTarget) {
    struct Case {
        const char* what;
        std::int64_t poll;
        KeyEntry key;
        std::vector<Checkpoint> names;
    };
    const std::int64_t firstCopy = barPolls + fanPolls + 1;
    const std::int64_t firstChirpPoll = firstCopy + 3 * copyPolls;
    const std::vector<Case> cases{
        {"in the bars", 10, letterA, fullRepetition},
        {"in the fan", barPolls + 500, letterA, fullRepetition},
        {"extended key in the fan", barPolls + 500, KeyEntry{0, 0x3B}, fullRepetition},
        {"first copy",
         firstCopy + 5,
         letterA,
         {Checkpoint::bars, Checkpoint::backdrop, Checkpoint::fan, Checkpoint::wipe,
          Checkpoint::moon, Checkpoint::sky, Checkpoint::chirps}},
        {"third copy",
         firstCopy + 2 * copyPolls + 5,
         letterA,
         {Checkpoint::bars, Checkpoint::backdrop, Checkpoint::fan, Checkpoint::wipe,
          Checkpoint::mirror1, Checkpoint::mirror2, Checkpoint::moon, Checkpoint::sky,
          Checkpoint::chirps}},
        {"in the chirps", firstChirpPoll + 3, letterA, fullRepetition},
    };
    for (const Case& c : cases) {
        ShowRun run;
        run.keysAtPoll[c.poll] = {c.key};
        run.run();
        EXPECT_EQ(run.names(), c.names) << c.what;
        EXPECT_EQ(run.at(Checkpoint::bars).polls, std::min(c.poll, barPolls)) << c.what;
    }
}

TEST(Show, ASkipCutsTheSceneShortAndKeepsItsState) {
    ShowRun run;
    run.keysAtPoll[10] = {letterA};
    run.keysAtPoll[10 + 500] = {letterA};
    run.run();
    // The bars stop after nine rows and the backdrop is painted over them at once.
    const Moment& bars = run.at(Checkpoint::bars);
    EXPECT_EQ(bars.polls, 10);
    EXPECT_EQ(bars.pixels[8 * 8 * 320], 9);
    EXPECT_EQ(bars.pixels[9 * 8 * 320], 0);
    EXPECT_LT(run.at(Checkpoint::backdrop).seconds - bars.seconds, 0.5);
    // The fan ends at its 500th poll, before that pass's wrap test: the first sweep has 100
    // lines and every later one 101, so sweeps were begun at lines 101, 202, 303 and 404.
    EXPECT_EQ(run.at(Checkpoint::fan).fanBase, 4);
}

TEST(Show, TwoKeysTypedTogetherSkipTwice) {
    ShowRun run;
    run.keysAtPoll[1] = {letterA, letterA};
    run.run();
    EXPECT_EQ(run.at(Checkpoint::bars).polls, 1);
    EXPECT_EQ(run.at(Checkpoint::fan).polls, 2);
    EXPECT_EQ(run.at(Checkpoint::fan).fanBase, 0);
}

TEST(Show, AKeyDuringTheChirpsRestartsTheShowCarryingItsState) {
    const std::int64_t firstChirpPoll = barPolls + fanPolls + 3 * copyPolls + 1;
    ShowRun run(2);
    run.keysAtPoll[firstChirpPoll + 2] = {letterA};
    run.run();
    std::vector<Checkpoint> expected = fullRepetition;
    expected.insert(expected.end(), fullRepetition.begin(), fullRepetition.end());
    EXPECT_EQ(run.names(), expected);
    // The second repetition's fan starts from where the first left it.
    EXPECT_EQ(run.at(Checkpoint::fan, 2).fanBase, 19);
    // The first pass's random rest was drawn once (after its group's two passes); the skip in
    // the next group's first pass left its random rest undrawn. The second repetition then
    // carries the sequence on from there, drawing the same counts as the plain run did.
    const ShowRun& plain = plainRun();
    EXPECT_NE(run.at(Checkpoint::chirps, 1).randomState,
              plain.at(Checkpoint::chirps, 1).randomState);
    EXPECT_EQ(run.at(Checkpoint::sky, 1).randomState, plain.at(Checkpoint::sky, 1).randomState);
}

TEST(Show, RedirectedOutputReceivesTheTextAsBytes) {
    ShowRun run(1, HeadlessPlatform::Options{.outputIsConsole = false});
    run.keysAtPoll[3] = {escapeKey};
    run.run();
    const std::string bar(39, static_cast<char>(219));
    EXPECT_EQ(run.headless.output(), "ONE MOMENT PLEASE...\r\n" + bar + "\r\n" + bar + "\r\n" +
                                         std::string(creditLine) + "\r\n");
    EXPECT_EQ(run.headless.textScreen(), "");
}

TEST(Show, RedirectedInputIsReadAByteAPollAndItsEndEndsTheProgram) {
    ShowRun run(1, HeadlessPlatform::Options{.inputIsConsole = false});
    run.headless.feedInput("xy");
    run.run();
    // The first poll reads "x" and skips the bars, the fan's first poll reads "y" and skips
    // the fan; the input ends at the first copy's poll, which ends the program at once.
    EXPECT_EQ(run.names(), (std::vector<Checkpoint>{Checkpoint::bars, Checkpoint::backdrop,
                                                    Checkpoint::fan, Checkpoint::wipe}));
    EXPECT_EQ(run.headless.textScreen(), "");
    EXPECT_EQ(run.exitStatus, 0);
}

TEST(Show, TheWaitMessageStaysUpWhileTheRampsLoad) {
    // The message is on the screen from its printing to the clear that precedes the bars.
    ShowRun run;
    run.keysAtPoll[1] = {escapeKey};
    double shown = -1;
    double cleared = -1;
    run.headless.afterAdvance = [&](const platform::TimerTime& time) {
        const platform::PixelBytes* pixels = run.headless.shownPixels();
        if (pixels == nullptr || cleared >= 0) return;
        const bool lit = std::any_of(pixels->begin() + 88 * 320, pixels->begin() + 96 * 320,
                                     [](std::uint8_t p) { return p == 63; });
        if (lit && shown < 0) shown = time.seconds();
        if (!lit && shown >= 0) cleared = time.seconds();
    };
    run.run();
    ASSERT_GE(shown, 0);
    EXPECT_GE(cleared - shown, 0.3);
    EXPECT_LE(cleared - shown, 1.0);
}

TEST(Show, ThePaceOfTheFirstRepetitionIsWatchable) {
    const ShowRun& run = plainRun();
    auto seconds = [&](Checkpoint checkpoint) { return run.at(checkpoint).seconds; };
    const double bars = seconds(Checkpoint::bars);
    const double backdrop = seconds(Checkpoint::backdrop);
    // Before the bars come the wait message's palette ramps (0.3 to 1 s), then the bars
    // themselves (3 to 6 s); the delay after them is 2000 passes.
    EXPECT_GT(bars, 3.3);
    EXPECT_LT(bars, 7.0);
    const double barsDelay = 2000 * cost::delayPass / 1e9;
    EXPECT_GE(barsDelay, 0.3);
    EXPECT_LE(barsDelay, 1.0);
    EXPECT_LE(backdrop - bars - barsDelay, 0.5);
    const double fan = seconds(Checkpoint::fan) - backdrop;
    EXPECT_GE(fan, 8.0);
    EXPECT_LE(fan, 15.0);
    const double wipe = seconds(Checkpoint::wipe) - seconds(Checkpoint::fan);
    EXPECT_GE(wipe, 1.0);
    EXPECT_LE(wipe, 2.5);
    // A picture is its drawing, its copy and its delay; the checkpoints come before the delay.
    const double delay = 5000 * cost::delayPass / 1e9;
    EXPECT_GE(delay, 1.0);
    EXPECT_LE(delay, 2.5);
    const double pictures[] = {seconds(Checkpoint::mirror1) - seconds(Checkpoint::wipe) + delay,
                               seconds(Checkpoint::mirror2) - seconds(Checkpoint::mirror1),
                               seconds(Checkpoint::mirror3) - seconds(Checkpoint::mirror2)};
    for (double picture : pictures) {
        EXPECT_GE(picture, 2.5);
        EXPECT_LE(picture, 6.0);
    }
    const double sky = seconds(Checkpoint::sky) - seconds(Checkpoint::mirror3) - delay;
    EXPECT_GE(sky, 1.0);
    EXPECT_LE(sky, 3.0);
    const double chirps = seconds(Checkpoint::chirps) - seconds(Checkpoint::sky);
    EXPECT_GE(chirps, 70.0);
    EXPECT_LE(chirps, 95.0);
}

}  // namespace
}  // namespace crescent
