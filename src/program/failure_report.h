// The one-line failure report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "failure/run_failure.h"

namespace crescent {

inline constexpr std::string_view moduleName = "CRESCENT";

// The report's two location values: the show source file of the call (numbered from 1;
// 0 for code outside the show) and the line within it.
struct ReportSite {
    std::uint16_t unit = 0;
    std::uint16_t position = 0;
};

ReportSite reportSite(const CallSite& site);

// "<message> in module CRESCENT at address UUUU:PPPP", without line breaks.
std::string failureLine(const RunFailure& failure);

}  // namespace crescent
