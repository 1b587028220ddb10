#include "program/failure_report.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace crescent {

namespace {

// The show's code units, in the order the show runs them; the exit path, once part of the
// key check's unit, keeps its place after them so that no other unit's number moves.
constexpr std::array<std::string_view, 9> showUnits{
    "run_show.cpp", "check_keys.cpp", "busy_delay.cpp", "opening.cpp",   "fan.cpp",
    "mirror.cpp",   "night_sky.cpp",  "chirps.cpp",     "exit_path.cpp",
};

std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ReportSite reportSite(const CallSite& site) {
    const std::string_view name = baseName(site.file);
    for (std::size_t i = 0; i < showUnits.size(); ++i) {
        if (showUnits[i] == name) {
            return {static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(site.line)};
        }
    }
    return {0, static_cast<std::uint16_t>(site.line)};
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
