// The signals that end the program in order, and the ones it must survive or clean up after.
#pragma once

namespace crescent::posix {

// SIGINT, SIGTERM and SIGHUP only set a flag, read by the platform at its next pacing point or
// wait slice, and wake the platform's sleep (see stopSignalWake); SIGPIPE is ignored, so a closed
// output pipe is an error code, not a death, and so is SIGTTOU, so a background job's terminal
// output and settings never stop it. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) first gives
// the terminal its settings back.
void installSignalHandlers();

bool stopRequested();

// From now on a change of the terminal's size (SIGWINCH) is noted, and wakes the platform's
// sleep as a stop signal does; `takeTerminalResized` tells whether one came since it was last
// asked.
void watchTerminalSize();
bool takeTerminalResized();

// A descriptor that becomes readable when a stop signal comes (-1 if none could be made), so
// that a wait for it ends at once instead of at its next slice; and what empties it again.
int stopSignalWake();
void takeStopSignalWakes();

}  // namespace crescent::posix
