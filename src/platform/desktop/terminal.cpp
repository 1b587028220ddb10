#include "platform/desktop/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "platform/desktop/input_stream.h"

namespace crescent::desktop {

namespace {

// The settings found at start-up. One terminal per process: a crash handler must reach them
// without help, so they live here rather than in the object.
termios startupSettings{};
std::atomic<bool> settingsTaken{false};

}  // namespace

Terminal::Terminal()
    : inputIsTerminal_(isatty(STDIN_FILENO) == 1), outputIsTerminal_(isatty(STDOUT_FILENO) == 1) {
    if (!inputIsTerminal_ || tcgetattr(STDIN_FILENO, &startupSettings) != 0) return;
    termios quiet = startupSettings;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
    // Ctrl+S would otherwise hold the program's own output to the terminal.
    quiet.c_iflag &= static_cast<tcflag_t>(~IXON);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0) settingsTaken = true;
}

void Terminal::awaitKey(const std::function<bool()>& keepWaiting) {
    tcflush(STDIN_FILENO, TCIFLUSH);
    awaitInputByte(keepWaiting);
}

void Terminal::restore() {
    if (!settingsTaken.exchange(false)) return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &startupSettings);
}

}  // namespace crescent::desktop
