#include "program/start_program.h"

#include <memory>
#include <string>

#include "program/failure_report.h"
#include "program/machine.h"
#include "program/run_failure.h"
#include "screen/text.h"
#include "show/run_show.h"

namespace crescent {

namespace {

// The pause before the key prompt's wait, so that a key already on its way is not taken.
constexpr std::int64_t promptPause = 200 * 1000 * cost::microsecond;

void takeStock(Machine& machine) {
    // The old start-up checked the operating system's version, gave spare memory back and
    // installed divide, overflow and critical-error handlers. A process has none of these to
    // check or take over: faults of ours are C++ exceptions, and the platform restores the
    // terminal it changed when it goes. What carries over is below.
    platform::Platform& platform = machine.platform;
    StartupSnapshot& startup = machine.startup;
    startup.extendedKeyboard = platform.keyboard.isExtendedKind();
    startup.inputIsConsole = platform.console.inputIsConsole();
    startup.outputIsConsole = platform.console.outputIsConsole();
    machine.screen.printToScreen = startup.outputIsConsole;
    // The break setting's counterpart (the terminal's interrupt key) is switched off by the
    // platform when it takes the terminal; the text cursor starts at the top of the window.
    machine.screen.textCursor = {1, 1};
    machine.tones.reserveStorage();
    machine.show = ShowState{};
    machine.polls = 0;
    machine.tones.stopTones();
}

// A stop signal or a closed window while the report or its prompt is on the way only cuts
// them short: the end sequence still runs to its end.
template <typename Work>
void unlessStopped(Work&& work) {
    try {
        work();
    } catch (const ProgramEnd&) {
    } catch (const ExitRequest&) {
    }
}

void writeReport(Machine& machine, const RunFailure& failure) {
    writeConsoleText(machine.screen, "\r\n" + failureLine(failure) + "\r\n");
}

void endSequence(Machine& machine, bool afterFailure) {
    machine.tones.stopTones();
    machine.tones.releaseStorage();
    const StartupSnapshot& startup = machine.startup;
    if (afterFailure && startup.inputIsConsole && startup.outputIsConsole) {
        unlessStopped([&] {
            writeConsoleText(machine.screen, "\r\nHit any key to return to system");
            machine.platform.clock.spend(promptPause);
            machine.platform.keyboard.awaitKeyPress();
            writeConsoleText(machine.screen, "\r\n");
        });
    }
    // Leaving the graphics mode puts the terminal the program was started from back in front.
    machine.platform.display.closeGraphics();
}

}  // namespace

int startProgram(const platform::Platform& platform, ShowObserver* observer,
                 ToneObserver* toneObserver) {
    const auto machine = std::make_unique<Machine>(platform);
    machine->observer = observer;
    machine->tones.observer = toneObserver;
    bool failed = false;
    try {
        takeStock(*machine);
        runShow(*machine);
    } catch (const RunFailure& failure) {
        failed = true;
        if (observer != nullptr) observer->failed(failureLine(failure));
        unlessStopped([&] { writeReport(*machine, failure); });
    } catch (const ProgramEnd&) {
    } catch (const ExitRequest&) {
        // The window was closed before the show began: there is no show to leave.
    }
    endSequence(*machine, failed);
    return 0;
}

}  // namespace crescent
