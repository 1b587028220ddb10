// Standard output, written in full or not at all once the reader has gone.
#pragma once

#include <cstdint>
#include <span>

namespace crescent::posix {

class OutputStream {
public:
    // Writes every byte, going on after interrupted or partial writes. When the output fails
    // for good (a pipe whose reader has closed it), this and every later write is dropped:
    // the show goes on, it just has nobody left to print to.
    void write(std::span<const std::uint8_t> bytes);

private:
    bool failed_ = false;
};

}  // namespace crescent::posix
