// The way out of the show that Escape (or a closed window) takes.
#pragma once

#include <string_view>

#include "show/machine.h"

namespace crescent {

inline constexpr std::string_view creditLine =
    "Crescent, a graphics and sound show. Thanks for watching!";

// Text mode, 80 columns, the credit line, then the end of the program.
[[noreturn]] void runExitPath(Machine& machine);

}  // namespace crescent
