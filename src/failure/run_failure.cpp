/*
 * Turns a failure code into text; the views refer to string literals, so they stay valid.
 */
#include "failure/run_failure.h"

namespace crescent {

std::string_view failureMessage(FailureCode code) {
    switch (code) {
        case FailureCode::illegalFunctionCall:
            return "Illegal function call";
        case FailureCode::overflow:
            return "Overflow";
        case FailureCode::outOfMemory:
            return "Out of memory";
        case FailureCode::divisionByZero:
            return "Division by zero";
    }
    // Reached only for a value that is no enumerator, such as 9.
    return "Illegal function call";
}

}  // namespace crescent
