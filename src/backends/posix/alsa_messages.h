// ALSA's own messages, which it writes to standard error whatever the program makes of the
// failure they describe (eight lines when a machine has no sound card).
#pragma once

namespace crescent::posix {

// Silences ALSA's messages for the rest of the process, when its library is installed; before
// SDL's audio starts. The program says in its own words what it means for the show.
void silenceAlsaMessages();

}  // namespace crescent::posix
