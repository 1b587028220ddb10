// Ctrl+C, a hang-up or a request to terminate while the capture runs: noted rather than
// obeyed at once, so that the run stops at its next key poll, checkpoint or encoded chunk and
// every temporary file is removed; then the tool dies by the same signal, so that a shell or
// a loop that started it sees what happened.
#pragma once

namespace crescent::capture {

// From now on SIGINT, SIGTERM and SIGHUP are noted, those the tool was not started ignoring.
void noteInterruptions();

// Whether one of them has arrived.
bool interrupted();

// Ends the process by the first signal noted, with the system's own action for it; returns
// only when none has been noted.
void dieByInterruption();

}  // namespace crescent::capture
