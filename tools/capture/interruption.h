// Ctrl+C, a hang-up or a request to terminate while the capture runs: noted rather than
// obeyed at once, so that the run stops at its next key poll or checkpoint and the video's
// temporary file is removed instead of left behind.
#pragma once

namespace crescent::capture {

// From now on SIGINT, SIGTERM and SIGHUP are noted.
void noteInterruptions();

// Whether one of them has arrived.
bool interrupted();

}  // namespace crescent::capture
