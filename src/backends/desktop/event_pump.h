// SDL's events, turned into key presses, presentations and ways out.
#pragma once

#include "backends/desktop/presenter.h"
#include "backends/posix/audio_output.h"
#include "backends/shared/host.h"

namespace crescent::desktop {

enum class CloseRequest { none, window };

// Takes every waiting event: key presses (and the keyboard's own repeats) go to `events` by
// their position, Alt+Enter and the window's own events to `presenter` (the picture is offered
// anew when it asks), and a lost audio device is let go. Tells whether the user asked the
// window to close.
CloseRequest pumpEvents(Presenter& presenter, shared::HostEvents& events,
                        posix::AudioOutput& audio);

}  // namespace crescent::desktop
