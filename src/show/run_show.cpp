#include "show/run_show.h"

#include "show/scenes.h"

namespace crescent {

void runShow(Machine& machine) {
    for (;;) {
        opening(machine);
        fanAndWipe(machine);
        mirrorPictures(machine);
        nightSky(machine);
        cricketChirps(machine);
    }
}

}  // namespace crescent
