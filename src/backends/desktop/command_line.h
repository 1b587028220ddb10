// The desktop program's command line, read before anything is started: the show with its
// start options, the usage, the version, or a refusal naming what is wrong.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "backends/desktop/start_options.h"

namespace crescent::desktop {

enum class Request { runShow, showUsage, showVersion, refuse };

struct CommandLine {
    Request request = Request::runShow;
    StartOptions start;
    std::string problem;  // with `Request::refuse`: one line, without the program's name
};

// Parses the arguments after the program's name. Any argument that is not an option of the
// program is refused, wherever it stands; otherwise the first of --help and --version wins.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The usage, several lines, each ending in a line end.
std::string_view usage();

// "crescent 1.1.0" and a line end: the version the build was made from.
std::string versionLine();

}  // namespace crescent::desktop
