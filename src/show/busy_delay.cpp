/*
 * Charges a counted delay to the pacer in one sum.
 */
#include "show/busy_delay.h"

#include "devices/counted_loop.h"
#include "show/scene_table.h"

namespace crescent {

static_assert(isShowFile(__FILE__));

void busyDelay(Machine& machine, float count) {
    const float end = countedRealLoop(count);
    // Counting starts at 1, so end less 1 is the passes made.
    machine.pacer.spend(static_cast<std::int64_t>(end - 1.0f) * cost::delayPass);
}

}  // namespace crescent
