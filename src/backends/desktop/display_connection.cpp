#include "backends/desktop/display_connection.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backends/posix/terminal.h"

// Last: Xlib's macros (None, True, Bool...) would otherwise rewrite the headers above.
#include <X11/Xlib.h>

namespace crescent::desktop {

namespace {

std::atomic<bool> requestRefused{false};

void writeError(const char* line) {
    (void)!::write(STDERR_FILENO, line, std::strlen(line));
}

extern "C" int onRefusedRequest(Display* display, XErrorEvent* error) {
    // The first refusal ends the show; those of the teardown that follows go unsaid.
    if (!requestRefused.exchange(true)) {
        char cause[128] = "";
        XGetErrorText(display, error->error_code, cause, sizeof cause);
        char line[256];
        std::snprintf(line, sizeof line, "crescent: the display refused a request (%s)\n", cause);
        writeError(line);
    }
    return 0;
}

[[noreturn]] void endOnBrokenConnection(Display* display) {
    const int cause = errno;
    posix::Terminal::restore();
    char line[256];
    // Xlib finds the server's end of the connection gone as a failed or empty read.
    const bool closed = cause == 0 || cause == EAGAIN || cause == EPIPE || cause == ECONNRESET;
    std::snprintf(line, sizeof line, "crescent: the connection to the display %s is broken (%s)\n",
                  DisplayString(display), closed ? "closed by the server" : std::strerror(cause));
    writeError(line);
    // Nothing else may run: every later call on the display would fail the same way, and
    // exit() would run teardown on a video system that is half gone. The audio device is let
    // go with the process.
    _exit(0);
}

extern "C" int onBrokenConnection(Display* display) {
    endOnBrokenConnection(display);
}

}  // namespace

void watchDisplayConnection() {
    XSetErrorHandler(onRefusedRequest);
    XSetIOErrorHandler(onBrokenConnection);
}

bool displayLost() {
    return requestRefused.load(std::memory_order_relaxed);
}

}  // namespace crescent::desktop
