#include "backends/desktop/signals.h"

#include <atomic>
#include <csignal>

#include "backends/desktop/terminal.h"

namespace crescent::desktop {

namespace {

std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onStopSignal(int) {
    stopFlag.store(true, std::memory_order_relaxed);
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

}  // namespace crescent::desktop
