// crescent for the desktop's sound tests: the real desktop program, but with the show's thread
// held up at chosen moments through the platform's clock, while the audio device's thread
// goes on. Built with the tests only.
//
// Usage: crescent-held-up [CHANGE=MS...] [OPTION...]   after the speaker's change number CHANGE
// (counted from 1 over the run), the next call the show makes on its clock first sleeps MS ms.
// The OPTIONs are the program's own (--root --sound, say); the record the tests read comes,
// as from the program itself, where CRESCENT_RECORD names it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/desktop/command_line.h"
#include "backends/desktop/desktop_platform.h"
#include "program/start_program.h"

namespace {

using namespace crescent::platform;

// Holds up the show's thread as planned: the speaker counts the changes, the clock sleeps.
class HeldUp final : public Clock, public Speaker {
public:
    HeldUp(Clock& clock, Speaker& speaker, std::map<std::int64_t, std::int64_t> plan)
        : clock_(clock), speaker_(speaker), plan_(std::move(plan)) {}

    void spend(std::int64_t nanoseconds) override {
        holdUpIfDue();
        clock_.spend(nanoseconds);
    }
    std::int64_t nowPeriod() const override { return clock_.nowPeriod(); }
    void sleepUntilPeriod(std::int64_t period) override {
        holdUpIfDue();
        clock_.sleepUntilPeriod(period);
    }
    void change(const SpeakerChange& change) override {
        speaker_.change(change);
        if (const auto planned = plan_.find(++changes_); planned != plan_.end()) {
            dueMilliseconds_ = planned->second;
        }
    }

private:
    void holdUpIfDue() {
        if (dueMilliseconds_ == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(dueMilliseconds_));
        dueMilliseconds_ = 0;
    }

    Clock& clock_;
    Speaker& speaker_;
    const std::map<std::int64_t, std::int64_t> plan_;
    std::int64_t changes_ = 0;
    std::int64_t dueMilliseconds_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::map<std::int64_t, std::int64_t> plan;
    std::vector<std::string_view> options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // An option, or the value that follows --window-id.
        if (argument.starts_with("-") ||
            (!options.empty() && options.back().ends_with("window-id"))) {
            options.push_back(argument);
            continue;
        }
        long long change = 0;
        long long milliseconds = 0;
        if (std::sscanf(argv[i], "%lld=%lld", &change, &milliseconds) != 2 || change < 1 ||
            milliseconds < 1) {
            std::fprintf(stderr, "usage: crescent-held-up [CHANGE=MS...] [OPTION...]\n");
            return 2;
        }
        plan[change] = milliseconds;
    }
    const crescent::desktop::CommandLine command = crescent::desktop::parseCommandLine(options);
    if (command.request != crescent::desktop::Request::runShow) {
        std::fprintf(stderr, "crescent-held-up: %s\n", command.problem.c_str());
        return 2;
    }
    crescent::desktop::DesktopPlatform desktop(command.start);
    const Platform real = desktop.platform();
    HeldUp heldUp(real.clock, real.speaker, std::move(plan));
    return crescent::startProgram(
        {real.display, real.keyboard, real.console, heldUp, heldUp, real.reporter});
}
