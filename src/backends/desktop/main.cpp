// crescent: the show on the desktop.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "backends/desktop/command_line.h"
#include "backends/desktop/desktop_platform.h"
#include "program/start_program.h"

using namespace crescent::desktop;

int main(int argc, char** argv) {
    // Read before anything is started: asking for the usage or the version, or a wrong
    // argument, opens no window, no audio device and leaves the terminal alone.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(arguments);
    switch (command.request) {
        case Request::showUsage:
            std::fputs(usage().data(), stdout);
            return 0;
        case Request::showVersion:
            std::fputs(versionLine().c_str(), stdout);
            return 0;
        case Request::refuse:
            std::fprintf(stderr, "crescent: %s\n%s", command.problem.c_str(), usage().data());
            return 2;
        case Request::runShow:
            break;
    }
    DesktopPlatform desktop(command.start);
    return crescent::startProgram(desktop.platform());
}
