// The two ways a capture can fail: bad arguments (nothing has been written yet) and an output
// that could not be written while the show ran.
#pragma once

#include <stdexcept>

namespace crescent::capture {

// The command line cannot be carried out; the message names the argument at fault.
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output file could not be written; the message names the file and the reason.
class CaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace crescent::capture
