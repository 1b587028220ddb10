// The program's frame: start-up, the end sequence and the failure report.
#pragma once

#include "platform/platform.h"
#include "show/show_observer.h"

namespace crescent {

class ToneObserver;

// Takes stock of the console, prepares the services and runs the show until Escape, the end
// of redirected input or a failure; then runs the end sequence. Returns the exit status: 0.
// A recording tool may watch the show and every tone queued.
int startProgram(const platform::Platform& platform, ShowObserver* observer = nullptr,
                 ToneObserver* toneObserver = nullptr);

}  // namespace crescent
