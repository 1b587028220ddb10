/*
 * Reads the arguments in one pass from left to right into a CommandLine, and supplies the texts
 * for help and version; it prints nothing itself. Of the options that choose a window the last one
 * stands, except that fullscreen replaces only the plain window. A fault returns a refusal at once
 * and drops what was gathered before it. The sound is settled after the loop, because its default
 * depends on the window finally chosen.
 */
#include "backends/desktop/command_line.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

namespace crescent::desktop {

namespace {

// An argument as the refusal shows it: quoted, with control characters written as \xNN, so
// that no argument can send the terminal a control sequence.
std::string quoted(std::string_view argument) {
    std::string text = "'";
    for (const char c : argument) {
        // A plain char may be signed: without the cast, bytes from 0x80 up could turn negative,
        // pass for control characters and be escaped, which would break UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Holds a backslash, the x, two digits and the terminating null: byte 27 becomes \x1B.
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

// A window's id as savers pass it: decimal, or hexadecimal after 0x; 0 names no window.
std::optional<unsigned long> windowId(std::string_view text) {
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    // from_chars takes no 0x prefix even in base 16, so it has to go first.
    if (hex) text.remove_prefix(2);
    unsigned long id = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), id, hex ? 16 : 10);
    // The number must use up the whole text: "12ab" stops after 12 and is refused, as are a bare
    // "0x", a sign and a value too large for the type, while "0x1f" gives 31.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || id == 0) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    CommandLine command;
    // A saver's window is silent unless sound is asked for; the program's own window is not.
    std::optional<SoundStart> sound;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Once help or version is chosen it stays, yet the loop runs on so that a bad argument
        // further along is still refused.
        const bool answered = command.request != Request::runShow;
        if (argument == "--fullscreen") {
            // A saver's window is the whole screen already, or the preview's place; a
            // terminal's picture fills what it can.
            if (command.start.window == WindowStart::windowed)
                command.start.window = WindowStart::fullscreen;
        } else if (argument == "--terminal") {
            command.start.window = WindowStart::terminal;
            // Clears the id an earlier --window-id may have left.
            command.start.saverWindow = 0;
        } else if (argument == "--mute") {
            sound = SoundStart::mute;
        } else if (argument == "--sound") {
            sound = SoundStart::audioDevice;
        } else if (argument == "--root" || argument == "-root") {
            command.start.window = WindowStart::saver;
            command.start.saverWindow = 0;
        } else if (argument == "--window-id" || argument == "-window-id") {
            if (i + 1 == arguments.size())
                return refusal(std::string(argument) + " needs a window's id");
            // Steps over the id, so that the loop does not take it for an argument of its own.
            const std::optional<unsigned long> id = windowId(arguments[++i]);
            if (!id) return refusal("not a window's id: " + quoted(arguments[i]));
            command.start.window = WindowStart::saver;
            command.start.saverWindow = *id;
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
    // An explicit choice holds wherever it stood: "--sound --root" plays sound, "--root" alone is
    // mute. Of --mute and --sound the later one counts.
    command.start.sound = sound.value_or(
        command.start.window == WindowStart::saver ? SoundStart::mute : SoundStart::audioDevice);
    return command;
}

std::string_view usage() {
    return "usage: crescent [--fullscreen | --terminal] [--mute]\n"
           "       crescent --root | --window-id ID [--sound]\n"
           "       crescent --help | --version\n"
           "Plays the show in a window; Escape ends it, any other key cuts a scene short.\n"
           "  --fullscreen   start in full screen (Alt+Enter switches to the window and back)\n"
           "  --terminal     in the terminal it runs in (over SSH, say), in coloured cells;\n"
           "                 Ctrl+S is Pause there\n"
           "  --mute         open no audio device: the show is silent, its timing the same\n"
           "  --root         as a screen saver: in the window XSCREENSAVER_WINDOW names, or\n"
           "                 on the root window; no keys, silent, ends on SIGTERM\n"
           "  --window-id ID as a screen saver, in window ID (decimal or 0x hexadecimal)\n"
           "  --sound        as a screen saver, with sound\n"
           "  --help         print this help and exit\n"
           "  --version      print the version and exit\n";
}

std::string versionLine() {
    // Starting from a std::string makes each + an append; two character arrays cannot be added.
    return std::string("crescent ") + CRESCENT_VERSION + "\n";
}

}  // namespace crescent::desktop
