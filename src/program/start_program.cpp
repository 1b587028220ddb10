#include "program/start_program.h"

#include <memory>
#include <optional>

#include "failure/run_failure.h"
#include "program/exit_policy.h"
#include "program/failure_report.h"
#include "program/startup_snapshot.h"
#include "screen/text.h"
#include "show/exit_path.h"
#include "show/machine.h"
#include "show/run_show.h"

namespace crescent {

namespace {

// The pause before the key prompt's wait, so that a key already on its way is not taken.
constexpr std::int64_t promptPause = 200 * 1000 * cost::microsecond;

StartupSnapshot takeStock(Machine& machine) {
    // On the PC, start-up checks the operating system's version, gives spare memory back and
    // installs divide, overflow and critical-error handlers. A process has none of these to
    // check or take over: faults of ours are C++ exceptions, and the platform restores the
    // terminal it changed when it goes. The tone queue's storage came with the machine. What
    // carries over is below.
    const platform::Platform& platform = machine.platform;
    StartupSnapshot startup;
    startup.inputIsConsole = platform.console.inputIsConsole();
    startup.outputIsConsole = platform.console.outputIsConsole();
    machine.screen.printToScreen = startup.outputIsConsole;
    // The break setting's counterpart (the terminal's interrupt key) is switched off by the
    // platform when it takes the terminal; the text cursor starts at the top of the window.
    machine.screen.textCursor = {1, 1};
    machine.show = ShowState{};
    machine.polls = 0;
    machine.tones.stopTones();
    return startup;
}

// How a stretch of the program's work ended.
enum class Outcome { ended, exitPathAsked, failed };

// The one place the core's exceptions are caught.
template <typename Work>
Outcome runGuarded(Work&& work, std::optional<RunFailure>& failure) {
    try {
        work();
    } catch (const RunFailure& caught) {
        failure = caught;
        return Outcome::failed;
    } catch (const ProgramEnd&) {
    } catch (const ExitRequest&) {
        return Outcome::exitPathAsked;
    }
    return Outcome::ended;
}

// A stop signal or a closed window while the report or its prompt is on the way only cuts
// them short: the end sequence still runs to its end. Returns whether `work` ran to its end.
template <typename Work>
bool unlessStopped(Work&& work) {
    try {
        work();
        return true;
    } catch (const ProgramEnd&) {
        return false;
    }
}

void endSequence(Machine& machine, const StartupSnapshot& startup, bool prompt) {
    machine.tones.stopTones();
    if (prompt && startup.inputIsConsole && startup.outputIsConsole) {
        unlessStopped([&] {
            writeConsoleText(machine.screen, "\r\nHit any key to return to system");
            machine.platform.clock.spend(promptPause);
            machine.platform.keyboard.awaitKeyPress();
            machine.leave.afterWait(Wait::keyPrompt);
            writeConsoleText(machine.screen, "\r\n");
        });
    }
    // Leaving the graphics mode puts the terminal the program was started from back in front.
    machine.platform.display.closeGraphics();
}

}  // namespace

int startProgram(const platform::Platform& platform, ShowObserver* observer,
                 ToneObserver* toneObserver) {
    ExitPolicy policy(platform.reporter);
    const auto machine = std::make_unique<Machine>(platform, policy);
    machine->observer = observer;
    machine->tones.observer = toneObserver;
    const StartupSnapshot startup = takeStock(*machine);
    std::optional<RunFailure> failure;
    Outcome outcome = runGuarded([&] { runShow(*machine); }, failure);
    // A closed window leaves as Escape would, wherever the show was.
    if (outcome == Outcome::exitPathAsked) {
        outcome = runGuarded([&] { runExitPath(*machine); }, failure);
    }
    bool reported = false;
    if (outcome == Outcome::failed) {
        policy.reportFailure();
        if (observer != nullptr) observer->failed(failureLine(*failure));
        reported = unlessStopped(
            [&] { writeConsoleText(machine->screen, "\r\n" + failureLine(*failure) + "\r\n"); });
    }
    endSequence(*machine, startup, reported);
    return 0;
}

}  // namespace crescent
