// What libraries write to standard error on their own while they start: the sound server's
// client and the daemon it may start (about a home folder it cannot write), the GL driver (about
// its shader cache), the window frame's library (about its plugins). The program says in its own
// words what a failure means for the show; these lines would only bury them.
#pragma once

namespace crescent::posix {

// While one lives, standard error is the null device; it is given back when the scope ends.
// Only around library calls that start a subsystem: the program's own lines come after.
class LibraryChatterMuted {
public:
    LibraryChatterMuted();
    ~LibraryChatterMuted();
    LibraryChatterMuted(const LibraryChatterMuted&) = delete;
    LibraryChatterMuted& operator=(const LibraryChatterMuted&) = delete;

private:
    int savedError_ = -1;
};

}  // namespace crescent::posix
