// A whole machine on the headless platform, for tests, answering reports as the program does.
#pragma once

#include "backends/headless/headless_platform.h"
#include "program/exit_policy.h"
#include "show/machine.h"

namespace crescent::testing {

struct TestMachine {
    explicit TestMachine(headless::HeadlessPlatform::Options options = {})
        : headless(options),
          policy(headless.platform().reporter),
          machine(headless.platform(), policy) {}

    headless::HeadlessPlatform headless;
    ExitPolicy policy;
    Machine machine;
    Screen& screen = machine.screen;
};

}  // namespace crescent::testing
