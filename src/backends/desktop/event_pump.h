// The window system's events, turned into keys, presentations and ways out.
#pragma once

#include "backends/desktop/audio_output.h"
#include "backends/desktop/window.h"
#include "backends/shared/real_time_clock.h"
#include "backends/shared/type_ahead.h"

namespace crescent::desktop {

enum class CloseRequest { none, window };

// Takes every waiting event: key presses (and the keyboard's own repeats) go into `keys` as the
// PC would queue them, Alt+Enter switches the window to and from full screen, the Pause key
// holds the show on `clock` until the next key press, which is swallowed, exposure and resizing
// have the picture presented again, and a lost audio device is let go. Tells whether the user
// asked the window to close.
CloseRequest pumpEvents(Window& window, shared::TypeAhead& keys, shared::RealTimeClock& clock,
                        AudioOutput& audio);

}  // namespace crescent::desktop
