#include "capture/interruption.h"

#include <csignal>
#include <initializer_list>

namespace crescent::capture {

namespace {

// The first signal that arrived, 0 while none has.
volatile std::sig_atomic_t interruption = 0;

extern "C" void noteInterruption(int signal) {
    if (interruption == 0) interruption = signal;
}

}  // namespace

void noteInterruptions() {
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the tool was started ignoring stays ignored: nohup's hang-up, a background
        // job's Ctrl+C.
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

bool interrupted() {
    return interruption != 0;
}

void dieByInterruption() {
    const int signal = interruption;
    if (signal == 0) return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace crescent::capture
