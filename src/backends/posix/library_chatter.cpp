/*
 * Points standard error at the null device for a scope, keeping a duplicate to put back.
 */
#include "backends/posix/library_chatter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace crescent::posix {

LibraryChatterMuted::LibraryChatterMuted() {
    std::fflush(stderr);
    const int nullDevice = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullDevice < 0) return;
    // The copy is numbered 3 or higher, clear of the standard streams. If it fails, nothing is
    // redirected or restored.
    savedError_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (savedError_ >= 0) dup2(nullDevice, STDERR_FILENO);
    close(nullDevice);
}

LibraryChatterMuted::~LibraryChatterMuted() {
    if (savedError_ < 0) return;
    std::fflush(stderr);
    dup2(savedError_, STDERR_FILENO);
    close(savedError_);
}

}  // namespace crescent::posix
