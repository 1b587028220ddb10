// The capture tool's ways of failing, run as the real binary: a run that cannot write, a
// place that cannot be used, and an interruption all leave nothing under the names asked for,
// with the exit status the manual page gives; an interruption ends the tool by its signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/show_timetable.h"
#include "capture/video_format.h"
#include "capture_testing.h"

namespace crescent::capture {
namespace {

namespace fs = std::filesystem;
using test_support::freshFolder;
using test_support::readFile;
using test_support::runTool;
using test_support::ToolRun;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Where the run stopped, in seconds of show, as its message says; nothing if it does not.
std::optional<double> stoppedAt(const std::string& message) {
    const std::string said = "(the run stopped at ";
    const std::size_t at = message.find(said);
    if (at == std::string::npos) return std::nullopt;
    return std::stod(message.substr(at + said.size()));
}

// The tool writes no file larger than this many bytes, and is told so by the failed write
// itself (EFBIG) rather than killed by the limit's signal.
std::string fileSizeLimit(int bytes) {
    return "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(bytes);
}

// A folder the tool may read but not write: as root every folder is writable, so the tool is
// started as nobody.
std::string asSomeoneElse() {
    return ::geteuid() == 0 ? "exec setpriv --reuid=65534 --regid=65534 --clear-groups" : "exec";
}

struct FailureCase {
    std::string what;
    std::vector<std::string> arguments;  // "@" stands for the case's own folder
    std::string launcher;
    int status;
    std::string message;  // what the first line says, "@" again the case's folder
    // The latest moment of the show at which the run may stop, or none when it is refused
    // before it starts.
    std::optional<double> stopsBy;
};

// Each video outgrows 100 kB in its first seconds; sound.wav (10 MB for a repetition without
// keys) outgrows 2 MB, the pictures (65 kB) and tables do not.
std::vector<FailureCase> failureCases() {
    std::vector<FailureCase> cases;
    for (const VideoFormatFacts& facts : videoFormats()) {
        const std::string video = std::string("@/show") + facts.extension;
        cases.push_back({std::string("the video's disk full, ") + facts.extension,
                         {"--out", "@/out", "--video", video},
                         fileSizeLimit(100'000),
                         1,
                         "cannot write '" + video + "': File too large",
                         10.0});
    }
    // The sound is written once the show has ended (it takes a tenth of a second).
    cases.push_back({"the sound's disk full",
                     {"--out", "@/out"},
                     fileSizeLimit(2'000'000),
                     1,
                     "cannot write '@/out/sound.wav': File too large",
                     showTimetable().repetitionSeconds() + 0.1});
    cases.push_back({"the same path twice",
                     {"--out", "@/show.mkv", "--video", "@/show.mkv"},
                     "exec",
                     2,
                     "--video @/show.mkv: '@/show.mkv' is also where --out @/show.mkv writes",
                     std::nullopt});
    cases.push_back({"the video around the folder",
                     {"--out", "@/show.mkv/out", "--video", "@/show.mkv"},
                     "exec",
                     2,
                     "is also where --out @/show.mkv/out writes",
                     std::nullopt});
    cases.push_back({"a read-only folder",
                     {"--out", "@/read-only/out"},
                     asSomeoneElse(),
                     2,
                     "--out @/read-only/out: cannot make '@/read-only/out': '@/read-only' is "
                     "not writable",
                     std::nullopt});
    return cases;
}

std::string placed(std::string text, const fs::path& place) {
    for (std::size_t at = text.find('@'); at != std::string::npos;
         at = text.find('@', at + place.string().size())) {
        text.replace(at, 1, place.string());
    }
    return text;
}

TEST(CaptureFailures, EachFailureHasItsStatusAndMessageStopsSoonAndLeavesNothing) {
    const fs::path scratch = freshFolder("failures");
    int number = 0;
    for (const FailureCase& row : failureCases()) {
        SCOPED_TRACE(row.what);
        const fs::path place = freshFolder("failure-" + std::to_string(number++));
        // Writable by no one: its owner has no write bit, and root's run is made as nobody.
        fs::create_directory(place / "read-only");
        fs::permissions(place / "read-only", fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
        std::vector<std::string> arguments;
        for (const std::string& argument : row.arguments) {
            arguments.push_back(placed(argument, place));
        }
        const ToolRun run = runTool(arguments, scratch, row.launcher);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        const std::string firstLine = run.err.substr(0, run.err.find('\n'));
        EXPECT_TRUE(firstLine.starts_with("crescent-capture: ")) << run.err;
        EXPECT_NE(firstLine.find(placed(row.message, place)), std::string::npos) << run.err;
        if (row.stopsBy) {
            const std::optional<double> stopped = stoppedAt(firstLine);
            ASSERT_TRUE(stopped.has_value()) << run.err;
            EXPECT_LE(*stopped, *row.stopsBy) << run.err;
        } else {
            EXPECT_FALSE(stoppedAt(firstLine).has_value()) << run.err;
            EXPECT_NE(run.err.find("\nusage: crescent-capture --out DIR"), std::string::npos);
        }
        // Not a file, not a temporary file, not a folder the run made.
        EXPECT_EQ(namesIn(place), (std::set<std::string>{"read-only"}));
        EXPECT_TRUE(fs::is_empty(place / "read-only"));
    }
}

TEST(CaptureFailures, AFailedRunLeavesTheFilesOfAnEarlierOneAsTheyWere) {
    const fs::path scratch = freshFolder("earlier");
    const fs::path place = freshFolder("earlier-run");
    fs::create_directory(place / "out");
    std::ofstream(place / "out" / "sound.wav") << "earlier";
    std::ofstream(place / "out" / "r1-bars.png") << "earlier";
    const ToolRun run =
        runTool({"--out", (place / "out").string()}, scratch, fileSizeLimit(2'000'000));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(namesIn(place / "out"), (std::set<std::string>{"r1-bars.png", "sound.wav"}));
    EXPECT_EQ(readFile(place / "out" / "sound.wav"), "earlier");
    EXPECT_EQ(readFile(place / "out" / "r1-bars.png"), "earlier");
}

TEST(CaptureFailures, HelpAndVersionGoToStandardOutputWithStatusZero) {
    const fs::path scratch = freshFolder("help");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--out", "unused", "--help", "--bogus"}}) {
        const ToolRun run = runTool(arguments, scratch);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.starts_with("usage: crescent-capture --out DIR")) << run.out;
        EXPECT_NE(run.out.find("--video FILE"), std::string::npos);
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    EXPECT_FALSE(fs::exists("unused"));
    const ToolRun version = runTool({"--version"}, scratch);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "crescent-capture " CRESCENT_PROJECT_VERSION "\n");
    EXPECT_TRUE(version.err.empty()) << version.err;
}

// Starts a capture of the whole show into an MP4 (seconds of encoding), returns once its video
// has begun. `command` runs under bash in a session of its own, so that a signal can go to its
// whole process group, as the terminal's Ctrl+C does.
pid_t startInSession(const std::string& command, const fs::path& place, const fs::path& output) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        std::freopen("/dev/null", "r", stdin);
        std::freopen(output.c_str(), "w", stdout);
        std::freopen(output.c_str(), "a", stderr);
        ::execl("/bin/bash", "bash", "-c", command.c_str(), nullptr);
        ::_exit(127);
    }
    const auto started = [&] {
        for (const auto& entry : fs::recursive_directory_iterator(place)) {
            if (entry.path().filename().string().starts_with(".show")) return true;
        }
        return false;
    };
    for (int wait = 0; wait < 3000 && !started(); ++wait) ::usleep(10000);
    EXPECT_TRUE(started());
    return child;
}

TEST(CaptureFailures, EachStopSignalRemovesEverythingAndEndsTheToolByThatSignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const fs::path place = freshFolder("signal-" + std::to_string(signal));
        const fs::path output = freshFolder("signal-output") / "output";
        const pid_t child =
            startInSession("exec '" CRESCENT_CAPTURE_TOOL "' --out '" + (place / "out").string() +
                               "' --video '" + (place / "show.mp4").string() + "'",
                           place, output);
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(readFile(output), "");
        EXPECT_TRUE(namesIn(place).empty());
    }
}

TEST(CaptureFailures, CtrlCStopsAShellLoopOfCaptures) {
    const fs::path place = freshFolder("loop");
    const fs::path output = freshFolder("loop-output") / "output";
    const std::string loop = "cd '" + place.string() +
                             "' && for n in 1 2; do '" CRESCENT_CAPTURE_TOOL
                             "' --out out$n --video show$n.mp4; echo \"next $?\"; done; "
                             "echo after";
    const pid_t shell = startInSession(loop, place, output);
    ::kill(-shell, SIGINT);  // the whole process group, as from the terminal
    int status = 0;
    ::waitpid(shell, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(readFile(output), "");  // neither "next" nor "after"
    EXPECT_TRUE(namesIn(place).empty());
}

}  // namespace
}  // namespace crescent::capture
