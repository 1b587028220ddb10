#include "backends/posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "backends/posix/terminal.h"

namespace crescent::posix {

namespace {

std::atomic<bool> stopFlag{false};
std::atomic<bool> resizedFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// A stop signal also writes a byte here, so that a wait on the reading end ends at once.
int wakePipe[2] = {-1, -1};

void wake() {
    if (wakePipe[1] >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t written = write(wakePipe[1], "", 1);
        errno = saved;
    }
}

extern "C" void onStopSignal(int) {
    stopFlag.store(true, std::memory_order_relaxed);
    wake();
}

extern "C" void onResize(int) {
    resizedFlag.store(true, std::memory_order_relaxed);
    wake();
}

extern "C" void onCrash(int signal) {
    Terminal::restore();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void installSignalHandlers() {
    // Non-blocking both ways: a full pipe already wakes its reader, and a handler never waits.
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = -1;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) handle(signal, onStopSignal);
    handle(SIGPIPE, SIG_IGN);
    // In the background, writing to the terminal (with `stty tostop`) or giving it back its
    // settings would stop the whole program until `fg`.
    handle(SIGTTOU, SIG_IGN);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) handle(signal, onCrash);
}

bool stopRequested() {
    return stopFlag.load(std::memory_order_relaxed);
}

void watchTerminalSize() {
    handle(SIGWINCH, onResize);
}

bool takeTerminalResized() {
    return resizedFlag.exchange(false, std::memory_order_relaxed);
}

int stopSignalWake() {
    return wakePipe[0];
}

void takeStopSignalWakes() {
    if (wakePipe[0] < 0) return;
    char bytes[64];
    while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace crescent::posix
