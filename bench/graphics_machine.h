// A whole machine on the headless platform in the graphics mode, where the show draws.
#pragma once

#include "screen/modes.h"
#include "test_machine.h"

namespace crescent::bench {

struct GraphicsMachine : testing::TestMachine {
    GraphicsMachine() { setScreenMode(screen, 13); }
};

}  // namespace crescent::bench
