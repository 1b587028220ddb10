// crescent: the show on the desktop, or in the terminal it runs in.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "backends/desktop/command_line.h"
#include "backends/desktop/desktop_platform.h"
#include "backends/terminal/terminal_platform.h"
#include "program/start_program.h"

using namespace crescent::desktop;

namespace {

// An answer the program was asked for is only given once it has reached standard output: a
// write that fails (a full disk, a closed pipe) ends with status 1 and one line naming why.
int answer(std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
        std::fflush(stdout) == 0) {
        return 0;
    }
    std::fprintf(stderr, "crescent: cannot write to standard output (%s)\n",
                 errno != 0 ? std::strerror(errno) : "write failed");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Read before anything is started: asking for the usage or the version, or a wrong
    // argument, opens no window, no audio device and leaves the terminal alone.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(arguments);
    switch (command.request) {
        case Request::showUsage:
            return answer(usage());
        case Request::showVersion:
            return answer(versionLine());
        case Request::refuse:
            std::fprintf(stderr, "crescent: %s\n%s", command.problem.c_str(), usage().data());
            return 2;
        case Request::runShow:
            break;
    }
    if (command.start.window == WindowStart::terminal) {
        using crescent::terminal::TerminalSound;
        crescent::terminal::TerminalPlatform terminal(command.start.sound == SoundStart::mute
                                                          ? TerminalSound::mute
                                                          : TerminalSound::audioDevice);
        return crescent::startProgram(terminal.platform());
    }
    DesktopPlatform desktop(command.start);
    return crescent::startProgram(desktop.platform());
}
