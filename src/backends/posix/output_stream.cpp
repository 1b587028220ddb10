/*
 * Writes straight to the descriptor until the span is empty or an error other than an interruption
 * sets `failed_`, which stays set.
 */
#include "backends/posix/output_stream.h"

#include <unistd.h>

#include <cerrno>

namespace crescent::posix {

void OutputStream::write(std::span<const std::uint8_t> bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            failed_ = true;
        }
    }
}

}  // namespace crescent::posix
