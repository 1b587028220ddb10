#include "backends/posix/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "backends/posix/input_stream.h"

namespace crescent::posix {

namespace {

// The settings found at start-up. One terminal per process: a crash handler must reach them
// without help, so they live here rather than in the object.
termios startupSettings{};
std::atomic<bool> settingsTaken{false};
std::atomic<const char*> screenRestore{nullptr};

// Whether this process's group is the one the terminal on standard input serves. A background
// job (`crescent &`) is not: its terminal belongs to the shell and whatever runs in front.
bool inForeground() {
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

extern "C" void restoreAtExit() {
    Terminal::restore();
}

}  // namespace

Terminal::Terminal()
    : inputIsTerminal_(isatty(STDIN_FILENO) == 1), outputIsTerminal_(isatty(STDOUT_FILENO) == 1) {
    if (!inputIsTerminal_ || !inForeground()) return;
    if (tcgetattr(STDIN_FILENO, &startupSettings) != 0) return;
    termios quiet = startupSettings;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
    // Ctrl+S would otherwise hold the program's own output to the terminal.
    quiet.c_iflag &= static_cast<tcflag_t>(~IXON);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return;
    settingsTaken = true;
    // A library that ends the process with exit() must not leave the terminal changed either.
    static const bool restoredAtExit = std::atexit(restoreAtExit) == 0;
    (void)restoredAtExit;
}

void Terminal::awaitKey(const std::function<bool()>& keepWaiting) {
    // Only what this program typed into may be thrown away: in the background, the terminal's
    // input belongs to the shell, and so does the key.
    if (!inForeground()) return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    awaitInputByte(keepWaiting);
}

void Terminal::restoreScreenWith(const char* sequence) {
    screenRestore = sequence;
}

void Terminal::restore() {
    if (const char* sequence = screenRestore.exchange(nullptr); sequence != nullptr) {
        [[maybe_unused]] const ssize_t written =
            write(STDOUT_FILENO, sequence, std::strlen(sequence));
    }
    if (!settingsTaken.exchange(false)) return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &startupSettings);
}

}  // namespace crescent::posix
