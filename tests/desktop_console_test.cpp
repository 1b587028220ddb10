// The real program with its standard streams redirected: the exact bytes it prints, how input
// bytes stand for keys, the report when there is no display, and every way out leaving the
// terminal as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "desktop_child.h"

namespace crescent::testing {
namespace {

using namespace std::chrono_literals;

const std::string creditLine =
    "Crescent, a graphics and sound show. Thanks for watching!" + lineEnd;

// Bars printed after the wait message, when all the output is the message and whole bars.
std::optional<int> wholeBarsAfterWaitMessage(const std::string& output) {
    if (output.compare(0, waitMessage.size(), waitMessage) != 0) return std::nullopt;
    const std::size_t rest = output.size() - waitMessage.size();
    if (rest % bar.size() != 0) return std::nullopt;
    const int count = static_cast<int>(rest / bar.size());
    if (output != waitMessage + bars(count)) return std::nullopt;
    return count;
}

TEST(DesktopConsole, RedirectedOutputReceivesEveryBarOfTheOpening) {
    CrescentChild child(Input::terminal, Output::pipe);
    const std::string expected = waitMessage + bars(barCount);
    ASSERT_TRUE(child.readUntil(expected, openingTime)) << child.output().size() << " bytes";
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(promptly), 0);
    EXPECT_EQ(child.output(), expected);
    EXPECT_TRUE(sameSettings(child.settingsNow(), child.settingsBefore()));
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheProgramPromptlyAndRestoresTheTerminal) {
    CrescentChild child(Input::terminal, Output::pipe);
    ASSERT_TRUE(child.readUntil(waitMessage + bar, openingTime));
    // Typed into the terminal, where no one reads during the show: must not reach the shell.
    child.send("typed ahead");
    const auto sent = std::chrono::steady_clock::now();
    child.signal(GetParam());
    EXPECT_EQ(child.waitForExit(promptly), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, promptly);
    // Whole bars only, and no credit line: a signal is not the exit path.
    EXPECT_TRUE(wholeBarsAfterWaitMessage(child.output())) << child.output();
    EXPECT_TRUE(sameSettings(child.settingsNow(), child.settingsBefore()));
    EXPECT_FALSE(child.terminalInputWaiting());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

struct InputCase {
    const char* name;
    std::string input;
    std::string output;
};

// Reports name the case rather than dump its bytes.
void PrintTo(const InputCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RedirectedInput : public ::testing::TestWithParam<InputCase> {};

// Each key poll takes one byte: the first skips the bars (none printed), the second is the fan's
// first poll. Escape there takes the exit path; the end of the input ends the program quietly.
TEST_P(RedirectedInput, EachPollTakesOneByte) {
    CrescentChild child(Input::pipe, Output::pipe);
    child.send(GetParam().input);
    child.closeInput();
    EXPECT_EQ(child.waitForExit(openingTime), 0);
    EXPECT_EQ(child.output(), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, RedirectedInput,
    ::testing::Values(InputCase{"empty", "", waitMessage}, InputCase{"skip", "x", waitMessage},
                      InputCase{"skipThenEscape", "x\x1b", waitMessage + creditLine},
                      InputCase{"escapeAfterSkips", "abc\x1b", waitMessage + creditLine}),
    [](const auto& info) { return std::string(info.param.name); });

// ALSA asked for a sound card the machine does not have, as on a machine with none: ALSA's own
// messages stay unsaid, and the program says in one line what it means.
TEST(DesktopConsole, NoAudioDeviceChangesNothingButTheSound) {
    CrescentChild child(Input::pipe, Output::pipe,
                        {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:CARD=crescentNoSuchCard"}});
    // Through every scene to the chirps' first poll, which reads Escape.
    child.send("abc\x1b");
    child.closeInput();
    EXPECT_EQ(child.waitForExit(openingTime), 0);
    EXPECT_EQ(child.output(), waitMessage + creditLine);
    EXPECT_EQ(child.errors(),
              "crescent: no sound device (ALSA: Couldn't open audio device: No such device); "
              "the show goes on silently\n");
}

TEST(DesktopConsole, ExitPathPrintsTheCreditLineOnTheTerminal) {
    CrescentChild child(Input::pipe, Output::terminal);
    child.send("x\x1b");
    child.closeInput();
    EXPECT_EQ(child.waitForExit(openingTime), 0);
    // The terminal's own output processing may turn each line end into CR CR LF.
    EXPECT_NE(child.output().find("Crescent, a graphics and sound show. Thanks for watching!\r"),
              std::string::npos)
        << child.output();
    EXPECT_EQ(child.output().find("ONE MOMENT"), std::string::npos)
        << "the wait message belongs to the window";
    EXPECT_TRUE(sameSettings(child.settingsNow(), child.settingsBefore()));
}

TEST(DesktopConsole, ClosedOutputPipeIsNoCrash) {
    CrescentChild child(Input::pipe, Output::pipe);
    child.closeOutput();
    child.send("x\x1b");
    child.closeInput();
    EXPECT_EQ(child.waitForExit(openingTime), 0);
    EXPECT_FALSE(child.killedBySignal());
}

// "Illegal function call in module CRESCENT at address XXXX:XXXX", XXXX four hex digits.
bool isNoDisplayReport(std::string_view line) {
    constexpr std::string_view head = "Illegal function call in module CRESCENT at address ";
    if (line.substr(0, head.size()) != head || line.size() != head.size() + 9) return false;
    for (std::size_t i = head.size(); i < line.size(); ++i) {
        const char c = line[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == head.size() + 4 ? c != ':' : !hex) return false;
    }
    return true;
}

TEST(DesktopConsole, NoDisplayIsReportedOnRedirectedOutput) {
    CrescentChild child(Input::pipe, Output::pipe, noDisplay);
    child.closeInput();
    EXPECT_EQ(child.waitForExit(openingTime), 0);
    const std::string& output = child.output();
    ASSERT_GE(output.size(), 4u);
    EXPECT_EQ(output.substr(0, 2), lineEnd);
    EXPECT_EQ(output.substr(output.size() - 2), lineEnd);
    EXPECT_TRUE(isNoDisplayReport(output.substr(2, output.size() - 4))) << output;
    EXPECT_NE(child.errors().find("crescent: cannot open the display: "), std::string::npos)
        << child.errors();
}

constexpr std::string_view keyPrompt = "Hit any key to return to system";

struct NoDisplayCase {
    const char* name;
    Environment environment;
    std::string cause;  // what the line on standard error says after "crescent: "
};

void PrintTo(const NoDisplayCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

// SDL would fall back to a driver that draws nowhere; the program counts that as no display:
// the report, the line naming the cause, the prompt at once, answered from the terminal.
TEST_P(NoDisplay, IsReportedAndThePromptIsAnsweredFromTheTerminal) {
    CrescentChild child(Input::terminal, Output::terminal, GetParam().environment);
    ASSERT_TRUE(child.readUntil(keyPrompt, promptly)) << child.output() << child.errors();
    EXPECT_FALSE(child.waitForExit(0.5s)) << "the prompt waits for a key";
    child.send("q");
    EXPECT_EQ(child.waitForExit(promptly), 0);
    const std::string& output = child.output();
    EXPECT_NE(output.find("Illegal function call in module CRESCENT at address "),
              std::string::npos);
    const std::string afterPrompt = output.substr(output.find(keyPrompt) + keyPrompt.size());
    EXPECT_EQ(afterPrompt.find('q'), std::string::npos) << "the key is read without echo";
    // The program's own line and nothing else: no sound device is opened for a show that
    // cannot run, and the libraries asked for a display say nothing of their own.
    EXPECT_EQ(child.errors(), "crescent: " + GetParam().cause + "\n");
    EXPECT_TRUE(sameSettings(child.settingsNow(), child.settingsBefore()));
}

// No display named, and none of what a desktop session sets: no runtime folder for Wayland,
// the audio driver SDL chooses itself, and a home folder that is missing or cannot be written.
Environment bareSession(std::optional<std::string> home) {
    Environment environment = noDisplay;
    environment["XDG_RUNTIME_DIR"] = std::nullopt;
    environment["SDL_AUDIODRIVER"] = std::nullopt;
    environment["HOME"] = std::move(home);
    return environment;
}

INSTANTIATE_TEST_SUITE_P(
    Real, NoDisplay,
    ::testing::Values(
        NoDisplayCase{"unset", noDisplay,
                      "cannot open the display: no display is named (DISPLAY is not set)"},
        NoDisplayCase{"unsetInABareSession", bareSession(std::nullopt),
                      "cannot open the display: no display is named (DISPLAY is not set)"},
        NoDisplayCase{"unsetWithAMissingHome", bareSession("/nonexistent/crescent-home"),
                      "cannot open the display: no display is named (DISPLAY is not set)"},
        NoDisplayCase{"unsetWithAReadOnlyHome", bareSession("/proc"),
                      "cannot open the display: no display is named (DISPLAY is not set)"},
        NoDisplayCase{"unreachable", unreachableDisplay(),
                      "cannot open the display: no display answers at DISPLAY=" +
                          *unreachableDisplay().at("DISPLAY")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopConsole, SignalEndsTheNoDisplayPrompt) {
    CrescentChild child(Input::terminal, Output::terminal, noDisplay);
    ASSERT_TRUE(child.readUntil(keyPrompt, openingTime));
    // Past the prompt's short pause, into its wait for the key.
    EXPECT_FALSE(child.waitForExit(0.5s));
    child.signal(SIGTERM);
    EXPECT_EQ(child.waitForExit(promptly), 0);
    EXPECT_TRUE(sameSettings(child.settingsNow(), child.settingsBefore()));
}

}  // namespace
}  // namespace crescent::testing
