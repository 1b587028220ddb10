// The program's frame: start-up, the failure report and the end sequence.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "backends/headless/headless_platform.h"
#include "program/failure_report.h"
#include "program/start_program.h"
#include "show/scene_table.h"

namespace crescent {
namespace {

using headless::HeadlessPlatform;

TEST(FailureReport, NamesTheMessageTheModuleAndTheShowLineInHex) {
    const struct {
        FailureCode code;
        CallSite site;
        const char* line;
    } cases[] = {
        {FailureCode::illegalFunctionCall,
         {"/src/show/opening.cpp", 0x12},
         "Illegal function call in module CRESCENT at address 0004:0012"},
        {FailureCode::overflow,
         {"fan.cpp", 300},
         "Overflow in module CRESCENT at address 0005:012C"},
        {FailureCode::outOfMemory,
         {"/a/b/chirps.cpp", 0xABCD},
         "Out of memory in module CRESCENT at address 0008:ABCD"},
        {FailureCode::divisionByZero,
         {"/src/program/start_program.cpp", 7},
         "Division by zero in module CRESCENT at address 0000:0007"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureLine(RunFailure{c.code, c.site}), c.line);
}

// A file that is none of the numbered units gets 0. show.cpp is also the ending of run_show.cpp,
// so a match on part of a name would wrongly give it 1.
TEST(FailureReport, NumbersEachUnitOfTheShowAsTheTableDoesWhereverItsFileLies) {
    const struct {
        std::string_view file;
        std::uint16_t unit;
    } cases[] = {
        {"run_show.cpp", 1},  {"check_keys.cpp", 2},    {"busy_delay.cpp", 3}, {"opening.cpp", 4},
        {"fan.cpp", 5},       {"mirror.cpp", 6},        {"night_sky.cpp", 7},  {"chirps.cpp", 8},
        {"exit_path.cpp", 9}, {"start_program.cpp", 0}, {"show.cpp", 0},
    };
    for (const auto& c : cases) {
        // The path is a temporary that lives only to the end of this expression, so the number
        // alone is taken from the result.
        EXPECT_EQ(reportSite({std::string("/any/where/").append(c.file).c_str(), 1}).unit, c.unit)
            << c.file;
    }
    // The scenes' units, in the order they run.
    std::vector<std::uint16_t> sceneUnits;
    for (const Scene& scene : scenes) sceneUnits.push_back(scene.unit.number);
    EXPECT_EQ(sceneUnits, (std::vector<std::uint16_t>{4, 5, 6, 7, 8}));
}

// Works on its own copy, so that FailedRun can change the options while it initialises its
// platform and the caller's stay as they were.
HeadlessPlatform::Options withoutDisplay(HeadlessPlatform::Options options) {
    options.displayAvailable = false;
    return options;
}

// A display that cannot show the graphics mode makes the opening's first call fail.
struct FailedRun : ShowObserver {
    // The whole run happens in the constructor's body, once every member is initialised, because
    // the callbacks below write to them while startProgram runs.
    explicit FailedRun(HeadlessPlatform::Options options) : headless(withoutDisplay(options)) {
        exitStatus = startProgram(headless.platform(), this);
    }
    void beforePoll(const Machine&, std::int64_t) override { ++polls; }
    void reached(const Machine&, Checkpoint) override {}
    // Copies the text, so the tests can compare it after the callback has returned.
    void failed(std::string_view line) override { report = line; }

    HeadlessPlatform headless;
    std::string report;
    int polls = 0;
    int exitStatus = -1;
};

// The unit is fixed at the opening's 4, but the last four digits follow the failing call's line in
// the source, which moves with edits.
const std::regex reportLine("Illegal function call in module CRESCENT at address 0004:[0-9A-F]{4}");

TEST(FailureReport, OnTheConsoleIsFollowedByTheKeyPrompt) {
    FailedRun run(HeadlessPlatform::Options{});
    ASSERT_TRUE(std::regex_match(run.report, reportLine)) << run.report;
    EXPECT_EQ(run.headless.textScreen(),
              "\r\n" + run.report + "\r\n\r\nHit any key to return to system\r\n");
    EXPECT_EQ(run.headless.keyPrompts(), 1);
    EXPECT_EQ(run.headless.output(), "");
    EXPECT_EQ(run.polls, 0);
    EXPECT_EQ(run.exitStatus, 0);
}

// The prompt needs both input and output on the console, while the place of the report depends on
// the output alone: with only the input redirected it still goes to the text screen.
TEST(FailureReport, WithoutTheConsoleHasNoKeyPrompt) {
    const struct {
        const char* what;
        HeadlessPlatform::Options options;
        bool toOutput;
    } cases[] = {
        {"output redirected", {.outputIsConsole = false}, true},
        {"input redirected", {.inputIsConsole = false}, false},
        {"both redirected", {.inputIsConsole = false, .outputIsConsole = false}, true},
    };
    for (const auto& c : cases) {
        FailedRun run(c.options);
        const std::string expected = "\r\n" + run.report + "\r\n";
        EXPECT_EQ(c.toOutput ? run.headless.output() : run.headless.textScreen(), expected)
            << c.what;
        EXPECT_EQ(c.toOutput ? run.headless.textScreen() : run.headless.output(), "") << c.what;
        EXPECT_EQ(run.headless.keyPrompts(), 0) << c.what;
        EXPECT_EQ(run.exitStatus, 0) << c.what;
    }
}

TEST(EndSequence, LeavesTheSpeakerSilentAndTheDisplayClosed) {
    // Escape during the chirps: the rests still queued are cut off by the end.
    struct EscapeInChirps : ShowObserver {
        HeadlessPlatform headless;
        bool inChirps = false;
        void beforePoll(const Machine&, std::int64_t) override {
            // Counts polls only from the sky checkpoint on, and types Escape once, at the third.
            if (inChirps && ++chirpPolls == 3) headless.typeCharacter(27, 1);
        }
        void reached(const Machine&, Checkpoint checkpoint) override {
            inChirps = checkpoint == Checkpoint::sky;
        }
        int chirpPolls = 0;
    } run;
    EXPECT_EQ(startProgram(run.headless.platform(), &run), 0);
    // Calling back() on an empty list would be undefined, so the test stops here if the speaker
    // never changed.
    ASSERT_FALSE(run.headless.speakerChanges().empty());
    // Divisor 0 is silence, and it has to be the last change, after whatever was still queued.
    EXPECT_EQ(run.headless.speakerChanges().back().divisor, 0);
    EXPECT_FALSE(run.headless.graphicsOpen());
    EXPECT_EQ(run.headless.keyPrompts(), 0);
}

}  // namespace
}  // namespace crescent
