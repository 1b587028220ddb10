// crescent for the night-long test: the real desktop program (its window, its pacing against
// the wall clock, its presentation and events all real) whose show's clock runs SPEEDUP times
// faster than the wall clock, through HOURS of show; then it stops itself as SIGTERM would
// stop it. Built with the tests only.
//
// Usage: crescent-fast SPEEDUP HOURS [crescent's options]
//
// The show's time is kept here as the headless platform keeps it, in the timer clock's own
// units, so its speaker changes are stamped exactly as a headless run stamps them; the real
// clock is handed each cost divided by SPEEDUP. On standard error, one line as each
// repetition's sound begins (the first change after ten seconds of silence):
//   repetition R period P rss KB
// and at the end:
//   changes N hash H last PERIOD DIVISOR PERIODS time UNITS
// where N, H (a 64-bit FNV-1a hash over the three fields of each change in order) and the last
// change count the changes stamped before the end of the HOURS; UNITS is the show's time when
// it ended.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "backends/desktop/command_line.h"
#include "backends/desktop/desktop_platform.h"
#include "platform/time_units.h"
#include "program/start_program.h"

namespace {

using namespace crescent::platform;

// The resident set size of this process, in kB, as the kernel counts it.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

class FastClock final : public Clock, public Speaker {
public:
    FastClock(Clock& clock, Speaker& speaker, std::int64_t speedup, std::int64_t hours)
        : clock_(clock),
          speaker_(speaker),
          speedup_(speedup),
          endUnits_(hours * 3600 * timerUnitsPerSecond) {}

    void spend(std::int64_t nanoseconds) override {
        time_.addNanoseconds(nanoseconds);
        passOn(nanoseconds);
    }
    std::int64_t nowPeriod() const override { return time_.period(); }
    void sleepUntilPeriod(std::int64_t period) override {
        const std::int64_t before = time_.units();
        time_.advanceTo(period * timerUnitsPerPeriod);
        // The units' nanoseconds: 100000 / 119318 of a unit each.
        passOn((time_.units() - before) * 100'000 / 119'318);
    }

    void change(const SpeakerChange& change) override {
        speaker_.change(change);
        // Ten seconds without a change is the silence between one repetition's chirps and
        // the next's: the show's other scenes make no sound.
        constexpr std::int64_t silence = 10 * timerClockHz / countsPerEnginePeriod;
        if (changes_ == 0 || change.period - last_.period > silence) {
            std::fprintf(stderr, "repetition %lld period %lld rss %ld\n",
                         static_cast<long long>(++repetitions_),
                         static_cast<long long>(change.period), residentKilobytes());
        }
        if (change.period >= endUnits_ / timerUnitsPerPeriod) return;
        for (const std::uint64_t field :
             {static_cast<std::uint64_t>(change.period), std::uint64_t{change.divisor},
              std::uint64_t{change.periods}}) {
            hash_ = (hash_ ^ field) * 0x100000001B3u;
        }
        ++changes_;
        last_ = change;
    }

    void summarize() const {
        std::fprintf(stderr, "changes %lld hash %llu last %lld %u %u time %lld\n",
                     static_cast<long long>(changes_), static_cast<unsigned long long>(hash_),
                     static_cast<long long>(last_.period), unsigned{last_.divisor},
                     unsigned{last_.periods}, static_cast<long long>(time_.units()));
    }

private:
    void passOn(std::int64_t nanoseconds) {
        owed_ += nanoseconds;
        const std::int64_t due = owed_ / speedup_;
        owed_ -= due * speedup_;
        if (time_.units() >= endUnits_ && !stopped_) {
            stopped_ = true;
            std::raise(SIGTERM);
        }
        clock_.spend(due);
    }

    Clock& clock_;
    Speaker& speaker_;
    const std::int64_t speedup_;
    const std::int64_t endUnits_;
    TimerTime time_;
    std::int64_t owed_ = 0;
    bool stopped_ = false;
    std::int64_t changes_ = 0;
    std::int64_t repetitions_ = 0;
    std::uint64_t hash_ = 0xCBF29CE484222325u;
    SpeakerChange last_;
};

}  // namespace

int main(int argc, char** argv) {
    const long long speedup = argc > 2 ? std::atoll(argv[1]) : 0;
    const long long hours = argc > 2 ? std::atoll(argv[2]) : 0;
    const std::vector<std::string_view> arguments(argv + std::min(argc, 3), argv + argc);
    const crescent::desktop::CommandLine command = crescent::desktop::parseCommandLine(arguments);
    if (speedup < 1 || hours < 1 || command.request != crescent::desktop::Request::runShow) {
        std::fprintf(stderr, "usage: crescent-fast SPEEDUP HOURS [crescent's options]\n");
        return 2;
    }
    crescent::desktop::DesktopPlatform desktop(command.start);
    const Platform real = desktop.platform();
    FastClock fast(real.clock, real.speaker, speedup, hours);
    const int status = crescent::startProgram(
        {real.display, real.keyboard, real.console, fast, fast, real.reporter});
    fast.summarize();
    return status;
}
