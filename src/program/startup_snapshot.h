// What start-up finds and the end sequence puts back.
#pragma once

namespace crescent {

// The PC's display mode, equipment setting, cursor shape, break setting and interrupt
// handlers have no counterpart in a process: the platform restores the terminal it took over,
// so what remains here is what decides how the program talks to its user.
struct StartupSnapshot {
    bool inputIsConsole = true;
    bool outputIsConsole = true;
};

}  // namespace crescent
