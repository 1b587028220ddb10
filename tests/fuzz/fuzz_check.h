// What every fuzz target checks the same way: a broken invariant aborts, which the fuzzer
// reports as a crash and keeps the input that caused it; a run-time failure must be one of the
// four the program knows, with its message and the report's fixed layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "failure/run_failure.h"
#include "program/failure_report.h"

namespace crescent::fuzzing {

inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The four failures and their messages, as the program's users read them.
inline std::string_view expectedMessage(std::uint16_t code) {
    switch (code) {
        case 5:
            return "Illegal function call";
        case 6:
            return "Overflow";
        case 7:
            return "Out of memory";
        case 11:
            return "Division by zero";
        default:
            return {};
    }
}

inline bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// `failure` is one of `allowed`, has its own message, and its report line is
// "<message> in module CRESCENT at address XXXX:XXXX".
inline void checkFailure(const RunFailure& failure, std::initializer_list<FailureCode> allowed) {
    const auto code = static_cast<std::uint16_t>(failure.code);
    const std::string_view message = expectedMessage(code);
    check(!message.empty(), "the failure is one of the four");
    bool isAllowed = false;
    for (const FailureCode permitted : allowed) isAllowed = isAllowed || permitted == failure.code;
    check(isAllowed, "the service may raise this failure");
    check(failureMessage(failure.code) == message, "the failure has its own message");
    const std::string line = failureLine(failure);
    const std::string head = std::string(message) + " in module CRESCENT at address ";
    check(line.size() == head.size() + 9 && line.compare(0, head.size(), head) == 0,
          "the report line has its layout");
    for (std::size_t i = head.size(); i < line.size(); ++i) {
        check(i == head.size() + 4 ? line[i] == ':' : isUpperHex(line[i]),
              "the report's address is two groups of four upper-case hex digits");
    }
}

}  // namespace crescent::fuzzing
