// The Wayland compositor, looked at before SDL's video system is: its library's own messages
// silenced, and a compositor that SDL's Wayland driver cannot work with recognised.
#pragma once

#include <string>

namespace crescent::desktop {

// Silences the Wayland client library's messages for the rest of the process (it writes to
// standard error when, say, XDG_RUNTIME_DIR is not set, whatever the program makes of it). SDL
// loads the same library, so its connections are silenced too.
void silenceWaylandMessages();

// Whether a Wayland compositor answers where SDL would look for one (WAYLAND_DISPLAY, or its
// default name), and offers no seat: no keyboard and no pointer at all, as a headless one may.
// SDL's Wayland driver crashes on such a compositor; a show nobody can steer has no place there.
// `name` is set to the compositor's display name.
bool waylandLacksSeat(std::string& name);

}  // namespace crescent::desktop
