// What the show keeps from one scene to the next.
#pragma once

#include <cstdint>

#include "devices/key_string.h"

namespace crescent {

struct ShowState {
    std::int16_t fanBase = 0;  // base colour of the fan; carried across repetitions
    KeyString key;             // the result of the most recent key poll
};

}  // namespace crescent
