// The run-time failures a service can raise, and the orderly end of the program.
//
// No service returns an error: one that cannot go on throws, and only `startProgram` catches,
// writes the report and runs the end sequence.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/call_site.h"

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

[[noreturn]] inline void raiseFailure(FailureCode code, CallSite site) {
    throw RunFailure{code, site};
}

[[noreturn]] inline void endProgram() { throw ProgramEnd{}; }

}  // namespace crescent
