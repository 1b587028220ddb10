// A Screen between guard bytes, to show that no service writes outside it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "show/machine.h"

namespace crescent::testing {

struct GuardedScreen {
    static constexpr std::uint8_t guardByte = 0xA5;

    explicit GuardedScreen(Machine& machine)
        : screen(machine.platform.display, machine.platform.console, machine.pacer) {
        // Constructor bodies run after the members are built, so the guards keep watch from the
        // end of the Screen's own construction.
        before.fill(guardByte);
        after.fill(guardByte);
    }
    bool guardsIntact() const {
        auto intact = [](std::uint8_t b) { return b == guardByte; };
        return std::all_of(before.begin(), before.end(), intact) &&
               std::all_of(after.begin(), after.end(), intact);
    }

    // Members lie in memory in declaration order, so both arrays must stay on either side of
    // screen to catch writes just before and after it.
    std::array<std::uint8_t, 4096> before;
    Screen screen;
    std::array<std::uint8_t, 4096> after;
};

}  // namespace crescent::testing
