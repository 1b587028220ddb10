// The one key check every polling scene uses, and the exit path it leads to on Escape.
#pragma once

#include <string_view>

#include "program/machine.h"

namespace crescent {

inline constexpr std::string_view creditLine =
    "Crescent, a graphics and sound show. Thanks for watching!";

enum class KeyCheck { goOn, skip };

// Polls the keyboard once and keeps the result in `key`. Escape runs the exit path; any other
// key tells the scene to skip to its target.
KeyCheck checkKeys(Machine& machine);

// Text mode, 80 columns, the credit line, then the end of the program.
[[noreturn]] void runExitPath(Machine& machine);

// Tells an observer, if any, that a named moment of the show has been reached.
inline void reachCheckpoint(Machine& machine, std::string_view name) {
    if (machine.observer != nullptr) machine.observer->reached(machine, name);
}

}  // namespace crescent
