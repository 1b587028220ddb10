/*
 * Repeats the scene table endlessly; a scene cut short by a key simply returns and the next
 * begins.
 */
#include "show/run_show.h"

#include "show/scene_table.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

void runShow(Machine& machine) {
    for (;;) {
        for (const Scene& scene : scenes) scene.run(machine);
    }
}

}  // namespace crescent
