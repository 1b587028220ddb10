// What the program does with each report its platform can make, at each kind of wait: the
// show on the headless platform, with a report made in the middle of exactly one wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "program/start_program.h"
#include "show/exit_path.h"

namespace crescent {
namespace {

using headless::HeadlessPlatform;
using platform::Reports;
using Wait = HeadlessPlatform::WaitKind;

const Reports stop{.stopAsked = true};
const Reports closed{.windowClosed = true};
const Reports lost{.displayLost = true};

// Where in the run the report is made: at the first wait of its kind once the run has reached
// `checkpoint`, or the failure report when `afterFailure`, or from the start when neither.
struct Moment {
    Wait wait;
    std::optional<Checkpoint> checkpoint;
    bool afterFailure = false;
};

// The show, with reports made at given moments; records what it reached and how it ended.
class ReportedRun final : public ShowObserver {
public:
    ReportedRun(HeadlessPlatform::Options options, std::vector<std::pair<Moment, Reports>> script,
                const std::string& input = "")
        : headless(options), script_(std::move(script)) {
        headless.feedInput(input);
        headless.beforeWait = [this](Wait wait) {
            for (std::size_t i = 0; i < script_.size(); ++i) {
                const auto& [moment, reports] = script_[i];
                if (madeYet_[i] || wait != moment.wait || !reached(moment)) continue;
                madeYet_[i] = true;
                headless.report(reports);
                checkpointsAtReport = static_cast<int>(checkpoints.size());
            }
        };
        madeYet_.assign(script_.size(), false);
        exitStatus = startProgram(headless.platform(), this);
    }

    HeadlessPlatform headless;
    std::vector<Checkpoint> checkpoints;
    int checkpointsAtReport = -1;
    std::string failure;
    int exitStatus = -1;

private:
    void beforePoll(const Machine&, std::int64_t) override {}
    void reached(const Machine&, Checkpoint checkpoint) override {
        checkpoints.push_back(checkpoint);
    }
    void failed(std::string_view report) override { failure = report; }

    bool reached(const Moment& moment) const {
        if (moment.afterFailure) return !failure.empty();
        if (!moment.checkpoint) return true;
        return std::find(checkpoints.begin(), checkpoints.end(), *moment.checkpoint) !=
               checkpoints.end();
    }

    std::vector<std::pair<Moment, Reports>> script_;
    std::vector<bool> madeYet_;
};

const HeadlessPlatform::Options redirectedInput{.inputIsConsole = false};
const HeadlessPlatform::Options noDisplay{.displayAvailable = false};

// In the fan (the clock spending a drawing's cost), in the chirps (the first sleep until a
// tone period) and in the
// opening's first key poll, reading redirected input that holds a key: a stop or a lost
// display ends the program there and then, quietly; a closed window takes the exit path.
TEST(ExitPolicy, AnswersEveryReportAtEveryWaitOfTheShow) {
    const struct {
        const char* what;
        HeadlessPlatform::Options options;
        Moment moment;
        Reports report;
        bool creditLine;
    } cases[] = {
        {"stop while drawing", {}, {Wait::spend, Checkpoint::backdrop}, stop, false},
        {"stop in a tone wait", {}, {Wait::sleep, std::nullopt}, stop, false},
        {"stop in an input read", redirectedInput, {Wait::inputRead, std::nullopt}, stop, false},
        {"display lost while drawing", {}, {Wait::spend, Checkpoint::backdrop}, lost, false},
        {"display lost in a tone wait", {}, {Wait::sleep, std::nullopt}, lost, false},
        {"display lost in an input read",
         redirectedInput,
         {Wait::inputRead, std::nullopt},
         lost,
         false},
        {"window closed while drawing", {}, {Wait::spend, Checkpoint::backdrop}, closed, true},
        {"window closed in a tone wait", {}, {Wait::sleep, std::nullopt}, closed, true},
        {"window closed in an input read",
         redirectedInput,
         {Wait::inputRead, std::nullopt},
         closed,
         true},
    };
    for (const auto& c : cases) {
        ReportedRun run(c.options, {{c.moment, c.report}}, "x");
        EXPECT_EQ(run.exitStatus, 0) << c.what;
        ASSERT_GE(run.checkpointsAtReport, 0) << c.what << ": the moment never came";
        // Nothing of the show runs after the report is answered.
        EXPECT_EQ(static_cast<int>(run.checkpoints.size()), run.checkpointsAtReport) << c.what;
        EXPECT_EQ(run.headless.textScreen(),
                  c.creditLine ? std::string(creditLine) + "\r\n" : std::string())
            << c.what;
        EXPECT_FALSE(run.headless.graphicsOpen()) << c.what;
        EXPECT_EQ(run.headless.keyPrompts(), 0) << c.what;
        const auto& changes = run.headless.speakerChanges();
        EXPECT_TRUE(changes.empty() || changes.back().divisor == 0) << c.what;
    }
}

// Each report is answered once: a stop that comes while a closed window's exit path runs
// still ends the program at once, before the credit line.
TEST(ExitPolicy, AStopCutsTheExitPathOfAClosedWindowShort) {
    // The close at the fan's first drawing wait, the stop at the next one: the exit path's.
    struct CloseThenStop final : ShowObserver {
        HeadlessPlatform headless;
        bool closedYet = false;
        bool stoppedYet = false;
        bool inFan = false;
        CloseThenStop() {
            headless.beforeWait = [this](Wait wait) {
                if (wait != Wait::spend || !inFan) return;
                if (!closedYet) {
                    closedYet = true;
                    headless.report(closed);
                } else if (!stoppedYet) {
                    stoppedYet = true;
                    headless.report(stop);
                }
            };
        }
        void beforePoll(const Machine&, std::int64_t) override {}
        void reached(const Machine&, Checkpoint checkpoint) override {
            inFan = inFan || checkpoint == Checkpoint::backdrop;
        }
    } both;
    EXPECT_EQ(startProgram(both.headless.platform(), &both), 0);
    EXPECT_TRUE(both.stoppedYet);
    EXPECT_EQ(both.headless.textScreen(), "");
}

// Without a display the show fails at once: the report, then the key prompt. A report during
// the prompt ends it as a key does; one while the report is being written (the terminal has
// its line already) cuts the rest short: no prompt.
TEST(ExitPolicy, TheFailureReportAndItsPrompt) {
    ReportedRun plain(noDisplay, {});
    const std::string report = "\r\n" + plain.failure + "\r\n";
    const std::string prompt = "\r\nHit any key to return to system\r\n";
    ASSERT_EQ(plain.headless.textScreen(), report + prompt);

    for (const Reports& reported : {stop, closed, lost}) {
        ReportedRun atPrompt(noDisplay, {{{Wait::keyPrompt, std::nullopt}, reported}});
        EXPECT_EQ(atPrompt.exitStatus, 0);
        EXPECT_EQ(atPrompt.headless.keyPrompts(), 1);
        EXPECT_EQ(atPrompt.headless.textScreen(), report + prompt);

        ReportedRun inReport(noDisplay, {{{Wait::spend, std::nullopt, true}, reported}});
        EXPECT_EQ(inReport.exitStatus, 0);
        EXPECT_EQ(inReport.headless.keyPrompts(), 0);
        EXPECT_EQ(inReport.headless.textScreen(), report);
    }
}

}  // namespace
}  // namespace crescent
