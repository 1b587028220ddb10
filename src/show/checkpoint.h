// The named moments of the show that a recording tool can watch for.
#pragma once

#include "show/machine.h"
#include "show/scene_table.h"

namespace crescent {

// Tells an observer, if any, that a named moment of the show has been reached.
inline void reachCheckpoint(Machine& machine, Checkpoint checkpoint) {
    if (machine.observer != nullptr) machine.observer->reached(machine, checkpoint);
}

}  // namespace crescent
