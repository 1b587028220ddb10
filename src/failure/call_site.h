// Where a show-facing service was called from, for the failure report.
#pragma once

namespace crescent {

// Built at the call by the default argument `CallSite site = CallSite::here()` of every
// show-facing service, so the report can name the line of the show that made the failing call.
struct CallSite {
    const char* file = "";
    unsigned line = 0;

    static constexpr CallSite here(const char* file = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
        return CallSite{file, line};
    }
};

}  // namespace crescent
