#include "capture/interruption.h"

#include <csignal>
#include <initializer_list>

namespace crescent::capture {

namespace {

volatile std::sig_atomic_t interruptedFlag = 0;

extern "C" void noteInterruption(int) {
    interruptedFlag = 1;
}

}  // namespace

void noteInterruptions() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, noteInterruption);
}

bool interrupted() {
    return interruptedFlag != 0;
}

}  // namespace crescent::capture
