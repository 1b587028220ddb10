// The desktop program's command line: a table of argument lists and what each asks for, then
// the real program run with a few of them: the usage and the version without a display, a
// refusal, and a start without an audio device.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "backends/desktop/command_line.h"
#include "desktop_child.h"

namespace crescent::desktop {
namespace {

using testing::Arguments;
using testing::CrescentChild;
using testing::Environment;
using testing::Input;
using testing::Output;
using testing::promptly;

// The defaults of StartOptions: what an empty argument list, --sound alone and a lone --help are
// expected to give.
constexpr StartOptions windowAndSound{};
constexpr StartOptions fullscreen{WindowStart::fullscreen, SoundStart::audioDevice};
constexpr StartOptions mute{WindowStart::windowed, SoundStart::mute};
// The two choices are independent, so the table reaches this value with --mute before, after or
// between the --fullscreen options.
constexpr StartOptions fullscreenAndMute{WindowStart::fullscreen, SoundStart::mute};
// A saver's window is silent unless sound is asked for.
constexpr StartOptions saverRoot{WindowStart::saver, SoundStart::mute, 0};
// --sound may stand before or after -root; with --mute as well, the table expects silence again.
constexpr StartOptions saverRootWithSound{WindowStart::saver, SoundStart::audioDevice, 0};
// 0x400001 is 4 * 16^5 + 1 = 4194305, so the decimal and hexadecimal rows must parse to this one
// value. The root constants above hold 0 in the same place, and an explicit id of 0 is refused.
constexpr StartOptions saverWindow{WindowStart::saver, SoundStart::mute, 0x400001};
// The terminal's show has sound unless muted, and no full screen to ask for.
constexpr StartOptions terminal{WindowStart::terminal, SoundStart::audioDevice};
constexpr StartOptions terminalMuted{WindowStart::terminal, SoundStart::mute};

// One argument list and the parse expected of it. A refusal's row leaves `start` empty because the
// test does not compare it then.
struct CommandCase {
    Arguments arguments;
    Request request;
    StartOptions start;
    // The exact message, empty when the arguments are accepted. It has no "crescent: " in front:
    // that shows up only in the output of the real program, tested further down.
    std::string problem;
};

// The rows also fix which option wins. --terminal beats --fullscreen in either order, and a
// window's id replaces the root. The first of --help and --version decides, while options such as
// --mute still fill `start`. A bad argument refuses the whole line even after --help, and the
// first bad one is named. An id too large for 64 bits is refused with its digits as typed. In the
// last row the control bytes come back escaped, a tab as \x09, so that a message cannot drive the
// terminal.
const std::vector<CommandCase> commandCases{
    {{}, Request::runShow, windowAndSound, ""},
    {{"--fullscreen"}, Request::runShow, fullscreen, ""},
    {{"--terminal"}, Request::runShow, terminal, ""},
    {{"--terminal", "--fullscreen", "--mute"}, Request::runShow, terminalMuted, ""},
    {{"--fullscreen", "--terminal"}, Request::runShow, terminal, ""},
    {{"--mute"}, Request::runShow, mute, ""},
    {{"--mute", "--fullscreen"}, Request::runShow, fullscreenAndMute, ""},
    {{"--fullscreen", "--mute", "--fullscreen"}, Request::runShow, fullscreenAndMute, ""},
    {{"--sound"}, Request::runShow, windowAndSound, ""},
    {{"--root"}, Request::runShow, saverRoot, ""},
    {{"-root"}, Request::runShow, saverRoot, ""},
    {{"--root", "--sound"}, Request::runShow, saverRootWithSound, ""},
    {{"--sound", "-root"}, Request::runShow, saverRootWithSound, ""},
    {{"--root", "--sound", "--mute"}, Request::runShow, saverRoot, ""},
    {{"--root", "--fullscreen"}, Request::runShow, saverRoot, ""},
    {{"--window-id", "4194305"}, Request::runShow, saverWindow, ""},
    {{"-window-id", "0x400001"}, Request::runShow, saverWindow, ""},
    {{"--window-id", "0X400001"}, Request::runShow, saverWindow, ""},
    {{"--root", "--window-id", "0x400001"}, Request::runShow, saverWindow, ""},
    {{"--window-id", "0x400001", "--help"}, Request::showUsage, saverWindow, ""},
    {{"--window-id"}, Request::refuse, {}, "--window-id needs a window's id"},
    {{"-window-id"}, Request::refuse, {}, "-window-id needs a window's id"},
    {{"--window-id", "0"}, Request::refuse, {}, "not a window's id: '0'"},
    {{"--window-id", "0x"}, Request::refuse, {}, "not a window's id: '0x'"},
    {{"--window-id", "12ab"}, Request::refuse, {}, "not a window's id: '12ab'"},
    {{"--window-id", "-5"}, Request::refuse, {}, "not a window's id: '-5'"},
    {{"--window-id", ""}, Request::refuse, {}, "not a window's id: ''"},
    {{"--window-id", "99999999999999999999999"},
     Request::refuse,
     {},
     "not a window's id: '99999999999999999999999'"},
    {{"--help"}, Request::showUsage, windowAndSound, ""},
    {{"--version"}, Request::showVersion, windowAndSound, ""},
    {{"--version", "--help"}, Request::showVersion, windowAndSound, ""},
    {{"--mute", "--help", "--version"}, Request::showUsage, mute, ""},
    {{"--bogus"}, Request::refuse, {}, "unknown option '--bogus'"},
    {{"-h"}, Request::refuse, {}, "unknown option '-h'"},
    {{"--help=all"}, Request::refuse, {}, "unknown option '--help=all'"},
    {{"--Mute"}, Request::refuse, {}, "unknown option '--Mute'"},
    {{"-"}, Request::refuse, {}, "unknown option '-'"},
    {{"--"}, Request::refuse, {}, "unknown option '--'"},
    {{"--help", "--bogus"}, Request::refuse, {}, "unknown option '--bogus'"},
    {{"--bogus", "--other"}, Request::refuse, {}, "unknown option '--bogus'"},
    {{"show.txt"}, Request::refuse, {}, "unexpected argument 'show.txt': the show takes none"},
    {{"--fullscreen", "x"}, Request::refuse, {}, "unexpected argument 'x': the show takes none"},
    {{""}, Request::refuse, {}, "unexpected argument '': the show takes none"},
    {{"--\x1B[2J\x7F\tz"}, Request::refuse, {}, "unknown option '--\\x1B[2J\\x7F\\x09z'"},
};

TEST(CommandLine, TableOfArgumentsAndWhatTheyAskFor) {
    for (const CommandCase& test : commandCases) {
        std::string shown;
        // The brackets make an empty argument visible: {""} is shown as " []", an empty list as
        // nothing.
        for (const std::string& argument : test.arguments) shown += " [" + argument + "]";
        SCOPED_TRACE("arguments:" + shown);
        // These views point into the row's own strings, which outlive the parse and the checks.
        const std::vector<std::string_view> arguments(test.arguments.begin(), test.arguments.end());
        const CommandLine command = parseCommandLine(arguments);
        EXPECT_EQ(command.request, test.request);
        EXPECT_EQ(command.problem, test.problem);
        if (test.request != Request::refuse) {
            EXPECT_TRUE(command.start == test.start);
        }
    }
}

TEST(CommandLine, TheUsageNamesEveryOptionAndTheVersionIsTheProjects) {
    const std::string text(usage());
    // The newline is part of the expected text, so an option added to this first line fails the
    // test.
    EXPECT_TRUE(text.starts_with("usage: crescent [--fullscreen | --terminal] [--mute]\n")) << text;
    for (const char* option : {"--fullscreen", "--terminal", "--mute", "--root", "--window-id",
                               "--sound", "--help", "--version"}) {
        // An option counts only where it starts a line indented by two spaces and is followed by a
        // space; being named in the first line is not enough.
        EXPECT_NE(text.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
    EXPECT_TRUE(text.ends_with("\n"));
    EXPECT_EQ(versionLine(), "crescent " CRESCENT_VERSION "\n");
    // The match covers the whole string: three dotted numbers pass, as in "crescent 1.2.3", but a
    // missing number or a suffix fails.
    EXPECT_TRUE(std::regex_match(versionLine(), std::regex("crescent [0-9]+\\.[0-9]+\\.[0-9]+\n")));
}

// No display at all: nothing in the environment names one or a driver for one.
const Environment noDisplay{{"DISPLAY", std::nullopt},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"SDL_VIDEODRIVER", std::nullopt}};

// Standard output and error are kept apart: an answer belongs on the first with status 0, a
// refusal and the usage after it on the second with status 2.
struct AnswerCase {
    Arguments arguments;
    int status;
    std::string output;
    std::string errors;
};

TEST(CommandLine, TheProgramAnswersWithoutStartingAnything) {
    const std::string versionText = "crescent " CRESCENT_VERSION "\n";
    const std::vector<AnswerCase> answers{
        {{"--help"}, 0, std::string(usage()), ""},
        {{"--mute", "--help", "--fullscreen"}, 0, std::string(usage()), ""},
        {{"--version"}, 0, versionText, ""},
        {{"--fullscreen", "--bogus"},
         2,
         "",
         "crescent: unknown option '--bogus'\n" + std::string(usage())},
        {{"extra"},
         2,
         "",
         "crescent: unexpected argument 'extra': the show takes none\n" + std::string(usage())},
    };
    for (const AnswerCase& answer : answers) {
        // Takes the first argument as the label, so a row here needs at least one.
        SCOPED_TRACE(answer.arguments.front());
        // Standard input on a terminal: a program that had started would have changed its
        // settings and written the wait message.
        CrescentChild child(Input::terminal, Output::pipe, noDisplay, answer.arguments);
        // This must come before the output is compared, since waiting is also what reads both
        // pipes to their end. A program still running after the timeout yields no status and fails
        // here.
        EXPECT_EQ(child.waitForExit(promptly), answer.status);
        EXPECT_EQ(child.output(), answer.output);
        EXPECT_EQ(child.errors(), answer.errors);
        // The settings can still be read after the program's end because the child object keeps
        // the terminal's own end open.
        EXPECT_TRUE(testing::sameSettings(child.settingsBefore(), child.settingsNow()));
    }
}

// An answer that cannot be written is no answer: status 1 and one line saying why.
TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
    for (const char* request : {"--help", "--version"}) {
        SCOPED_TRACE(request);
        // Standard error into the pipe read here, standard output onto the full device.
        const std::string command =
            std::string("'" CRESCENT_BINARY "' ") + request + " 2>&1 >/dev/full";
        // The shell applies redirections from left to right: standard error first takes over the
        // pipe, then standard output alone moves to the full device. The other order would send
        // both there and leave nothing to read.
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string errors;
        char buffer[256];
        // Reads until the program has closed its end, so the message is complete before pclose
        // collects the status.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            errors.append(buffer, got);
        }
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status));
        // The shell's status is that of its last command, here the program.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(errors, "crescent: cannot write to standard output (No space left on device)\n");
    }
}

// SDL's disk audio driver makes its file when the audio device opens, with the window.
TEST(CommandLine, MuteOpensNoAudioDevice) {
    const std::string path =
        ::testing::TempDir() + "crescent_mute_audio_" + std::to_string(getpid()) + ".raw";
    // The run without --mute is the control: it shows that the file does appear when a device
    // opens, which gives its absence under --mute a meaning.
    for (const bool muted : {true, false}) {
        SCOPED_TRACE(muted ? "--mute" : "no arguments");
        // A file left by an earlier run would make the muted case fail; removing one that does not
        // exist is no error.
        std::filesystem::remove(path);
        CrescentChild child(Input::pipe, Output::pipe,
                            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}},
                            muted ? Arguments{"--mute"} : Arguments{});
        ASSERT_TRUE(child.readUntil(testing::waitMessage, testing::openingTime)) << child.errors();
        // The end of standard input is what makes the show stop, here with status 0. Closing it
        // only after the wait message ensures that the program had really started.
        child.closeInput();
        EXPECT_EQ(child.waitForExit(promptly), 0) << child.errors();
        EXPECT_EQ(child.output(), testing::waitMessage);
        EXPECT_EQ(std::filesystem::exists(path), !muted);
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace crescent::desktop
