// The X display connection's faults, which Xlib would otherwise answer by ending the process
// with status 1 and the terminal left as the program had set it.
#pragma once

namespace crescent::desktop {

// Installs the program's own handlers for X's errors, process-wide; before the video system
// opens the display, so that SDL's own handler passes on to them.
// - A request the server refused (a window destroyed under the program, say) is reported:
//   `displayLost()` holds from then on, after one line on standard error naming the error,
//   and the display is asked for nothing more.
// - A connection that breaks (the window's client killed, the server gone) cannot be carried
//   on: the handler may not return. It gives the terminal back, writes one line naming the
//   cause and ends the process at once with status 0; the sound dies with the process.
void watchDisplayConnection();

// Whether the display has refused a request of the program's.
bool displayLost();

}  // namespace crescent::desktop
