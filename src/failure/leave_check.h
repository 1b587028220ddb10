// The points at which the program may be left because of something outside the show.
#pragma once

#include <cstdint>

namespace crescent {

// The kinds of wait on the platform. After each one the core looks at what the platform has
// reported: a stop signal, a closed window or a lost display is answered there, at once.
enum class Wait : std::uint8_t { drawing, toneWait, inputRead, keyPrompt };

// Answers the platform's reports after a wait of kind `wait`: returns when the show goes on,
// throws `ProgramEnd` or `ExitRequest` when it is to be left. The program frame decides how.
class LeaveCheck {
public:
    virtual ~LeaveCheck() = default;
    virtual void afterWait(Wait wait) = 0;
};

}  // namespace crescent
