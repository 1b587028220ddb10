#include "show/run_show.h"

#include "program/run_failure.h"
#include "show/check_keys.h"
#include "show/scenes.h"

namespace crescent {

void runShow(Machine& machine) {
    try {
        for (;;) {
            opening(machine);
            fanAndWipe(machine);
            mirrorPictures(machine);
            nightSky(machine);
            cricketChirps(machine);
        }
    } catch (const ExitRequest&) {
        // The window was closed: leave as Escape would, wherever the show was.
        runExitPath(machine);
    }
}

}  // namespace crescent
