#include "show/check_keys.h"

#include "devices/poll_key.h"
#include "program/run_failure.h"
#include "screen/modes.h"
#include "screen/text.h"

namespace crescent {

namespace {
constexpr std::uint8_t escape = 27;
}

KeyCheck checkKeys(Machine& machine) {
    ++machine.polls;
    if (machine.observer != nullptr) machine.observer->beforePoll(machine, machine.polls);
    machine.show.key = pollKey(machine.platform.keyboard, machine.platform.console);
    machine.pacer.spend(cost::keyPoll);
    // Escape is compared first; every other key, extended ones included, only skips.
    if (equals(machine.show.key, charString(escape))) runExitPath(machine);
    return machine.show.key.empty() ? KeyCheck::goOn : KeyCheck::skip;
}

void runExitPath(Machine& machine) {
    Screen& screen = machine.screen;
    setScreenMode(screen, 0);
    setTextWidth(screen, 80);
    printText(screen, creditLine);
    endProgram();
}

}  // namespace crescent
