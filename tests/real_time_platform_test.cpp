// The real-time platform over a scripted host: the key policy (Pause, the shift keys and locks,
// repeats, the prompt) as one table, the changed rows and the first picture, the text.
#include "backends/shared/real_time_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_host.h"

namespace crescent::shared {
namespace {

using platform::KeyEntry;
using platform::Reports;

// Times here are counted in nanoseconds, as in the scripted host, so 30 * ms is 30,000,000.
constexpr std::int64_t ms = 1'000'000;

using Pump = ScriptedShowHost::Pump;
// A pump made here still delivers a report, a default one with nothing set, because the host
// passes on the reports of each scripted pump. Once the script is empty, a pump delivers no events
// at all.
Pump keys(std::vector<KeyPress> presses) {
    return Pump{std::move(presses), {}, std::nullopt};
}
Pump reported(Reports reports) {
    return Pump{{}, reports, std::nullopt};
}
// The optional has three states: nullopt says nothing about visibility, while false is an event of
// its own that tells the platform the picture is hidden.
Pump seen(bool visible) {
    return Pump{{}, {}, visible};
}

constexpr KeyPress press(KeyPosition position, KeyModifiers modifiers = {}) {
    return {position, modifiers, KeyRepeat::pressed};
}
constexpr KeyPress repeat(KeyPosition position) {
    return {position, {}, KeyRepeat::repeated};
}

struct KeyCase {
    // Becomes part of the test's name, so it must be unique in the table and keep to letters,
    // digits and underscores.
    const char* name;
    std::vector<KeyPress> presses;
    std::vector<KeyEntry> typed;  // what the show then takes, in order
    bool paused;                  // whether the show is held by the Pause key after them
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.name;
}

class KeyPolicy : public ::testing::TestWithParam<KeyCase> {};

// The presses come at one pump; the next reports a stop, which ends the wait of a held show.
TEST_P(KeyPolicy, TypesHoldsAndReleasesAsThePcDoes) {
    ScriptedShowHost host;
    host.script = {keys(GetParam().presses), reported(Reports{.stopAsked = true})};
    RealTimePlatform realTime(host, {});
    const platform::Platform platform = realTime.platform();
    // The host is pumped during this wait, so the key policy has run by the time takeKey is called
    // below.
    platform.clock.spend(1 * ms);
    std::vector<KeyEntry> typed;
    // The condition tests whether there is an entry, not its value, so Ctrl+Break's {0, 0} is
    // collected like any other key and only nullopt ends the loop.
    while (const std::optional<KeyEntry> entry = platform.keyboard.takeKey())
        typed.push_back(*entry);
    EXPECT_EQ(typed, GetParam().typed);
    EXPECT_EQ(realTime.clock().isHeld(HoldReason::paused), GetParam().paused);
}

const KeyPosition a = letterKey('a');
// The PC's entries: a is (0x61, 0x1E), Escape (0x1B, 0x01), Ctrl+Break (0, 0).
const KeyEntry entryA{0x61, 0x1E};

// Each case runs on a fresh host and platform, so no pause or typed key carries over. In the third
// case Pause holds the show, Escape only releases it, and a, in the same pump, is typed again as
// usual.
INSTANTIATE_TEST_SUITE_P(
    Presses, KeyPolicy,
    ::testing::Values(KeyCase{"keysAreTypedInOrder",
                              {press(KeyPosition::escape), press(a)},
                              {{0x1B, 0x01}, entryA},
                              false},
                      KeyCase{"pauseHolds", {press(KeyPosition::pause)}, {}, true},
                      KeyCase{"theNextKeyEndsThePauseAndGoesNoFurther",
                              {press(KeyPosition::pause), press(KeyPosition::escape), press(a)},
                              {entryA},
                              false},
                      KeyCase{"pauseAgainEndsIt",
                              {press(KeyPosition::pause), press(KeyPosition::pause)},
                              {},
                              false},
                      KeyCase{"shiftKeysAndLocksAloneKeepThePause",
                              {press(KeyPosition::pause), press(KeyPosition::leftShift),
                               press(KeyPosition::rightControl), press(KeyPosition::leftAlt),
                               press(KeyPosition::rightMeta), press(KeyPosition::capsLock),
                               press(KeyPosition::numLock), press(KeyPosition::scrollLock)},
                              {},
                              true},
                      KeyCase{"repeatsOfKeysHeldDownKeepThePause",
                              {press(KeyPosition::pause), repeat(KeyPosition::pause), repeat(a)},
                              {},
                              true},
                      KeyCase{"repeatsOutsideAPauseAreTyped",
                              {press(a), repeat(a), repeat(a)},
                              {entryA, entryA, entryA},
                              false},
                      KeyCase{"ctrlPauseIsCtrlBreak",
                              {press(KeyPosition::pause, {.control = true})},
                              {{0, 0}},
                              false},
                      KeyCase{"aShiftKeyAloneTypesNothing",
                              {press(KeyPosition::leftShift, {.shift = true})},
                              {},
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

// The show's picture, and the record of when it was first shown.
class OpenPicture : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    void open() { ASSERT_TRUE(platform_.display.openGraphics(pixels_, palette_)); }

    // The order of these members matters, as they are initialised from top to bottom: the record's
    // callback writes to record_, the platform takes the host and the record's address, and
    // platform_ comes from realTime_.
    ScriptedShowHost host_;
    std::vector<std::string> record_;
    ShowRecord showRecord_{[this](std::string_view line) { record_.emplace_back(line); }};
    RealTimePlatform realTime_{host_, {}, &showRecord_};
    const platform::Platform platform_ = realTime_.platform();
    // The display goes on reading these buffers after it is opened: a test changes the picture by
    // writing here and calling invalidate().
    platform::PixelBytes pixels_{};
    platform::PaletteColours palette_{};
};

TEST_F(OpenPicture, TheShowWaitsForItsFirstPictureThenOffersOnlyTheRowsThatChanged) {
    // The host's first two presentations put nothing on screen.
    host_.shownFrom = 30 * ms;
    open();
    platform_.clock.spend(1 * ms);
    // With a refresh of 16 ms the presentations fall at 0, 16 and 32 ms, and the last is the first
    // at or after shownFrom. Until one is shown, nothing on screen can be built upon, so each
    // offers all the rows.
    ASSERT_EQ(host_.presentations.size(), 3U);
    for (const auto& presentation : host_.presentations) EXPECT_TRUE(presentation.rows.all());
    EXPECT_EQ(host_.presentations.back().time, 32 * ms) << "a refresh after the last";
    ASSERT_EQ(record_.size(), 1U);
    EXPECT_EQ(record_[0].rfind("shown ", 0), 0U) << record_[0];
    // The wall clock began with the picture, at the show's time: the work was done already.
    EXPECT_EQ(host_.time, 32 * ms);

    pixels_[7 * platform::screenWidth + 5] = 1;
    // No row is named here; the platform has to find by itself that only row 7 differs.
    platform_.display.invalidate();
    platform_.clock.spend(20 * ms);
    ASSERT_EQ(host_.presentations.size(), 4U);
    // A refresh after the last presentation, inside the 20 ms of work.
    EXPECT_EQ(host_.presentations.back().time, 48 * ms);
    ChangedRows row7;
    row7.set(7);
    EXPECT_EQ(host_.presentations.back().rows, row7);
    // Nothing changed since: nothing presented.
    platform_.clock.spend(40 * ms);
    // The 40 ms cover at least two refreshes, so an unchanged picture had its chances to be
    // presented again.
    EXPECT_EQ(host_.presentations.size(), 4U);
}

TEST_F(OpenPicture, APauseIsPresentedAndEveryWaitEndsAtAReport) {
    open();
    platform_.clock.spend(1 * ms);
    // Paused at 0 ms, presented at the next refresh, 16 ms; closed at 20 ms.
    host_.script = {keys({press(KeyPosition::pause)}),      {}, {}, {}, {},
                    reported(Reports{.windowClosed = true})};
    // The host sleeps at most 4 ms at a time, so the six pumps come at 0, 4, 8, 12, 16 and 20 ms.
    // The report ends the call at the sixth, long before the 100 ms are spent.
    platform_.clock.spend(100 * ms);
    ASSERT_GE(host_.presentations.size(), 2U);
    EXPECT_FALSE(host_.presentations.front().paused);
    EXPECT_TRUE(host_.presentations.back().paused);
    EXPECT_EQ(platform_.reporter.reports(), Reports{.windowClosed = true});
}

TEST_F(OpenPicture, AHiddenPictureHoldsTheShowUntilSeenAgain) {
    open();
    host_.script = {seen(false), {}, {}, seen(true)};
    // Returning at all shows that the hold was lifted, since a script that has run out sends no
    // event to end it.
    platform_.clock.spend(1 * ms);
    EXPECT_FALSE(realTime_.clock().isHeld());
    EXPECT_EQ(host_.pumps, 4) << "held until the fourth pump, though its work was done";
}

TEST_F(OpenPicture, ThePromptDropsWhatWasTypedAndWaitsForTheNextKey) {
    open();
    host_.script = {keys({press(a)})};
    platform_.clock.spend(1 * ms);
    // What is left of this script tells when the prompt ended: more than one pump if the earlier a
    // had answered it, none if it had waited past the Escape.
    host_.script = {{}, {}, keys({press(KeyPosition::escape)}), keys({press(a)})};
    platform_.keyboard.awaitKeyPress();
    EXPECT_EQ(host_.script.size(), 1U) << "the prompt ended at the Escape";
    // An empty queue covers both keys: the a typed before the prompt was dropped, and the Escape
    // was not passed on.
    EXPECT_EQ(platform_.keyboard.takeKey(), std::nullopt) << "the prompt's key is its own";
    EXPECT_EQ(host_.promptsWithoutPicture, 0);
}

TEST_F(OpenPicture, WithoutAPictureThePromptIsTheHostsOwn) {
    open();
    platform_.display.closeGraphics();
    EXPECT_FALSE(host_.pictureOpen);
    // The scripted host asks keepWaiting once and returns whatever the answer, so this prompt ends
    // without a key.
    platform_.keyboard.awaitKeyPress();
    EXPECT_EQ(host_.promptsWithoutPicture, 1);
}

TEST(RealTimePlatform, WithoutAPlaceForThePictureNoneOpens) {
    ScriptedShowHost host;
    host.canOpen = false;
    RealTimePlatform realTime(host, {});
    platform::PixelBytes pixels{};
    platform::PaletteColours palette{};
    EXPECT_FALSE(realTime.platform().display.openGraphics(pixels, palette));
    // With no picture open there is no first presentation to wait for, so the show's time still
    // passes and the call returns.
    realTime.platform().clock.spend(1 * ms);
    EXPECT_TRUE(host.presentations.empty());
}

TEST(RealTimePlatform, TheTextScreenIsWrittenInUtf8AndOutputAsItIs) {
    ScriptedShowHost host;
    // The two flags differ so that the checks at the end would notice if they were swapped.
    RealTimePlatform realTime(host, {.inputIsConsole = false, .outputIsConsole = true});
    const platform::Platform platform = realTime.platform();
    const std::uint8_t text[] = {0xB0, 'A', '\r', '\n'};
    platform.console.writeTextScreen(text);
    // Both calls end up in the same host text, in order: the shade as three UTF-8 bytes first,
    // then as the single byte 0xB0. The expected literals are split after the escapes because a
    // following A would be read as another hex digit.
    platform.console.writeOutput(text);
    // Code page 437's 0xB0 is the light shade, U+2591.
    EXPECT_EQ(host.text,
              "\xE2\x96\x91"
              "A\r\n"
              "\xB0"
              "A\r\n");
    EXPECT_FALSE(platform.console.inputIsConsole());
    EXPECT_TRUE(platform.console.outputIsConsole());
}

}  // namespace
}  // namespace crescent::shared
