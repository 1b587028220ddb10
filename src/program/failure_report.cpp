/*
 * Reduces a failure's call site to two 16-bit numbers and prints them in hexadecimal after the
 * message text.
 */
#include "program/failure_report.h"

#include <cstdio>
#include <cstring>

#include "show/scene_table.h"

namespace crescent {

ReportSite reportSite(const CallSite& site) {
    return {reportUnitOf(site.file), static_cast<std::uint16_t>(site.line)};
}

std::string failureLine(const RunFailure& failure) {
    const ReportSite site = reportSite(failure.site);
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(site.unit),
                  static_cast<unsigned>(site.position));
    std::string line(failureMessage(failure.code));
    line += " in module ";
    line += moduleName;
    line += " at address ";
    line += address;
    return line;
}

}  // namespace crescent
