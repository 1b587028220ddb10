// Where the desktop shows the picture: the program's own window (Window) or a window another
// program owns (SaverWindow), chosen once at start.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "backends/shared/host.h"

namespace crescent::desktop {

class Presenter {
public:
    virtual ~Presenter() = default;

    // Starts showing the picture; false, with the cause in `failure()`, when it cannot.
    virtual bool open() = 0;
    // Stops; nothing happens when it is not open.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual const std::string& failure() const = 0;
    // Presents `picture` at `now` (see shared::Host::present).
    virtual shared::Presented present(std::int64_t now, const shared::Picture& picture) = 0;

    // An event of SDL's about the picture's window (its size, exposure, renderer) or its own
    // Alt+Enter. Returns whether the picture must be presented anew, every row.
    virtual bool windowEvent(const SDL_Event& event) = 0;
    // Reads the events of a display connection of its own, when any may have come (see
    // SaverWindow::pumpEvents). Returns whether the picture must be presented anew.
    virtual bool pumpEvents(bool connectionReadable) = 0;
    // That connection's socket, readable when an event may be waiting; -1 when there is none.
    virtual int connection() const = 0;
    // The window's owner has destroyed it: the show has nowhere left to go.
    virtual bool gone() const = 0;

    // How the show is watched in it.
    struct Watching {
        // Somebody at the keyboard: the terminal is the text mode and the sound follows what
        // is seen closely. Otherwise (a saver's window) the show takes no keys, leaves the
        // terminal as it is (its interrupt key still works), writes nothing to it, and keeps
        // the sound in large blocks.
        bool attended;
        // The window system is listened to at least this often, whatever the show is doing.
        std::int64_t pumpInterval;  // ns
        // The step of the grid the show's sleeps keep to, with sound and muted.
        std::int64_t wakeStep;       // ns
        std::int64_t mutedWakeStep;  // ns
        Uint16 audioBlock;           // samples
    };
    virtual const Watching& watching() const = 0;
};

}  // namespace crescent::desktop
