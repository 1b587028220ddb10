// The run-time failures a service can raise, and the orderly ways out of the program: what
// every layer of the core may throw.
//
// No service returns an error: one that cannot go on throws, and only `startProgram` catches,
// writes the report and runs the end sequence.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure/call_site.h"

namespace crescent {

enum class FailureCode : std::uint16_t {
    illegalFunctionCall = 5,
    overflow = 6,
    outOfMemory = 7,
    divisionByZero = 11,
};

std::string_view failureMessage(FailureCode code);

struct RunFailure {
    FailureCode code;
    CallSite site;
};

// Thrown by `endProgram`: the show is over and the end sequence is to run.
struct ProgramEnd {};

// Thrown when the user has closed the window: the show takes its exit path at once, as if
// Escape had been read.
struct ExitRequest {};

[[noreturn]] inline void raiseFailure(FailureCode code, CallSite site) {
    throw RunFailure{code, site};
}

[[noreturn]] inline void endProgram() {
    throw ProgramEnd{};
}

[[noreturn]] inline void requestExitPath() {
    throw ExitRequest{};
}

}  // namespace crescent
