#include "backends/desktop/command_line.h"

#include <cstdio>
#include <utility>

namespace crescent::desktop {

namespace {

// An argument as the refusal shows it: quoted, with control characters written as \xNN, so
// that no argument can send the terminal a control sequence.
std::string quoted(std::string_view argument) {
    std::string text = "'";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    return text + "'";
}

CommandLine refusal(std::string problem) {
    return {Request::refuse, {}, std::move(problem)};
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    CommandLine command;
    for (const std::string_view argument : arguments) {
        const bool answered = command.request != Request::runShow;
        if (argument == "--fullscreen") {
            command.start.window = WindowStart::fullscreen;
        } else if (argument == "--mute") {
            command.start.sound = SoundStart::mute;
        } else if (argument == "--help") {
            if (!answered) command.request = Request::showUsage;
        } else if (argument == "--version") {
            if (!answered) command.request = Request::showVersion;
        } else if (argument.starts_with("-")) {
            return refusal("unknown option " + quoted(argument));
        } else {
            return refusal("unexpected argument " + quoted(argument) + ": the show takes none");
        }
    }
    return command;
}

std::string_view usage() {
    return "usage: crescent [--fullscreen] [--mute]\n"
           "       crescent --help | --version\n"
           "Plays the show in a window; Escape ends it, any other key cuts a scene short.\n"
           "  --fullscreen   start in full screen (Alt+Enter switches to the window and back)\n"
           "  --mute         open no audio device: the show is silent, its timing the same\n"
           "  --help         print this help and exit\n"
           "  --version      print the version and exit\n";
}

std::string versionLine() {
    return std::string("crescent ") + CRESCENT_VERSION + "\n";
}

}  // namespace crescent::desktop
