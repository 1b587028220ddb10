// The show's counted delay loop.
#pragma once

#include "show/machine.h"

namespace crescent {

// Counts a single-precision real from 1 to `count` with an empty body; its only effect is the
// time it takes, charged at the nominal machine's pace per pass.
void busyDelay(Machine& machine, float count);

}  // namespace crescent
