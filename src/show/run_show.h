// The show: its scenes in order, for ever.
#pragma once

#include "show/machine.h"

namespace crescent {

// Runs the opening, fan, mirror pictures, night sky and chirps, again and again. Never returns:
// it leaves only through the exit path or a failure.
[[noreturn]] void runShow(Machine& machine);

}  // namespace crescent
