/*
 * Spends time counting; a limit below 1 returns 1 at once.
 */
#include "devices/counted_loop.h"

namespace crescent {

float countedRealLoop(float limit) {
    volatile float counter = 1.0f;
    while (counter <= limit) counter = counter + 1.0f;
    return counter;
}

}  // namespace crescent
