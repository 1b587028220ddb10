/*
 * Waits for one byte with short polls instead of a blocking read, so the caller gets a turn
 * whenever a slice passes without one.
 */
#include "backends/posix/input_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace crescent::posix {

std::optional<std::uint8_t> awaitInputByte(const std::function<bool()>& keepWaiting) {
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, inputWaitSlice);
        if (ready > 0) {
            // Readable, or hung up: either way the read tells which.
            std::uint8_t byte = 0;
            const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
            if (got == 1) return byte;
            const bool interrupted = got < 0 && (errno == EINTR || errno == EAGAIN);
            // A read of 0 bytes is the end of the input; an interrupted or empty-handed read falls
            // through to `keepWaiting` and another poll.
            if (!interrupted) return std::nullopt;
        } else if (ready < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (!keepWaiting()) return std::nullopt;
    }
}

}  // namespace crescent::posix
