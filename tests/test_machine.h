// A whole machine on the headless platform, for tests.
#pragma once

#include "platform/headless/headless_platform.h"
#include "program/machine.h"

namespace crescent::testing {

struct TestMachine {
    explicit TestMachine(platform::HeadlessPlatform::Options options = {})
        : headless(options), machine(headless.platform()) {}

    platform::HeadlessPlatform headless;
    Machine machine;
    Screen& screen = machine.screen;
};

}  // namespace crescent::testing
