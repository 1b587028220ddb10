// Running a service that is expected to raise a run-time failure.
#pragma once

#include <optional>

#include "failure/run_failure.h"

namespace crescent::testing {

// The failure that `call` raised, or nothing when it completed.
template <typename Call>
std::optional<RunFailure> failureOf(Call&& call) {
    try {
        call();
    } catch (const RunFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

// True when `call` raised "Illegal function call".
template <typename Call>
bool isIllegalFunctionCall(Call&& call) {
    const std::optional<RunFailure> failure = failureOf(call);
    return failure && failure->code == FailureCode::illegalFunctionCall;
}

}  // namespace crescent::testing
