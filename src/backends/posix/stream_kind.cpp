/*
 * Classifies the standard streams by asking the system what their descriptors refer to.
 */
#include "backends/posix/stream_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crescent::posix {

namespace {

bool isNullDevice(int fd) {
    struct stat stream {};
    struct stat nullDevice {};
    // Compares device numbers rather than paths, so the null device is recognised under any name.
    // A closed descriptor fails `fstat` and counts as no match.
    return fstat(fd, &stream) == 0 && stat("/dev/null", &nullDevice) == 0 &&
           S_ISCHR(stream.st_mode) && S_ISCHR(nullDevice.st_mode) &&
           stream.st_rdev == nullDevice.st_rdev;
}

bool isSocket(int fd) {
    struct stat stream {};
    return fstat(fd, &stream) == 0 && S_ISSOCK(stream.st_mode);
}

// Whether the process has a controlling terminal, the one a shell started it from.
bool hasTerminal() {
    // Opening /dev/tty fails when the process has no controlling terminal; O_NOCTTY keeps the test
    // from acquiring one.
    const int terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return false;
    close(terminal);
    return true;
}

}  // namespace

bool inputIsNullDevice() {
    return isNullDevice(STDIN_FILENO);
}

bool outputIsUnread() {
    return isNullDevice(STDOUT_FILENO) || (isSocket(STDOUT_FILENO) && !hasTerminal());
}

}  // namespace crescent::posix
