// A screen and its pacer on the headless platform: all a primitive's test needs, without the
// machine's tone engine or the program's answers to reports.
#pragma once

#include "backends/headless/headless_platform.h"
#include "pacing/pacer.h"
#include "screen/screen.h"

namespace crescent::testing {

struct TestScreen final : private PacingFollower {
    explicit TestScreen(headless::HeadlessPlatform::Options options = {}) : headless(options) {}

    headless::HeadlessPlatform headless;
    Pacer pacer{headless.platform().display, headless.platform().clock, *this};
    Screen screen{headless.platform().display, headless.platform().console, pacer};
    int pacingPoints = 0;

private:
    void afterSpend() override { ++pacingPoints; }
};

}  // namespace crescent::testing
