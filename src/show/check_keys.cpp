#include "show/check_keys.h"

#include "devices/poll_key.h"
#include "show/exit_path.h"
#include "show/scene_table.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

namespace {
constexpr std::uint8_t escape = 27;
}

KeyCheck checkKeys(Machine& machine) {
    ++machine.polls;
    if (machine.observer != nullptr) machine.observer->beforePoll(machine, machine.polls);
    machine.show.key = pollKey(machine.platform.keyboard, machine.platform.console, machine.leave);
    machine.pacer.spend(cost::keyPoll);
    // Escape is compared first; every other key, extended ones included, only skips.
    if (equals(machine.show.key, charString(escape))) runExitPath(machine);
    return machine.show.key.empty() ? KeyCheck::goOn : KeyCheck::skip;
}

}  // namespace crescent
