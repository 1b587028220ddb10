// The one key check every polling scene uses.
#pragma once

#include "show/machine.h"

namespace crescent {

enum class KeyCheck { goOn, skip };

// Polls the keyboard once and keeps the result in `key`. Escape runs the exit path; any other
// key tells the scene to skip to its target.
KeyCheck checkKeys(Machine& machine);

}  // namespace crescent
