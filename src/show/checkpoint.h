// The named moments of the show that a recording tool can watch for.
#pragma once

#include <string_view>

#include "show/machine.h"

namespace crescent {

// Tells an observer, if any, that a named moment of the show has been reached.
inline void reachCheckpoint(Machine& machine, std::string_view name) {
    if (machine.observer != nullptr) machine.observer->reached(machine, name);
}

}  // namespace crescent
