// What the standard streams are, beyond whether they are a terminal.
#pragma once

namespace crescent::posix {

// Whether standard input is the null device, as a launcher (a desktop menu, a file manager)
// starts programs: a stream with no bytes to give, so no input at all rather than input that
// has ended.
bool inputIsNullDevice();

// Whether standard output is somewhere nobody reads the show's text as text: the null device,
// as a launcher gives it, or a socket while the program has no terminal, as GNOME and KDE
// give their launchers' programs the session's journal. The text then belongs on the picture,
// as with a terminal. Files and pipes are read as text, and so is a socket a terminal's user
// set up.
bool outputIsUnread();

}  // namespace crescent::posix
