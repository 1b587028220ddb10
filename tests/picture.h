// Whole-screen pictures for tests: a busy starting picture and a comparison that names the
// first pixel that differs.
#pragma once

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace crescent::testing {

// Every pixel differs from its neighbours to the left, right, above and below, so that any
// pixel a service touches, moves or clears shows up.
inline platform::PixelBytes busyPicture() {
    platform::PixelBytes pixels{};
    for (int i = 0; i < platform::pixelCount; ++i) {
        pixels[i] = static_cast<std::uint8_t>(1 + (i * 7 + i / platform::screenWidth * 3) % 251);
    }
    return pixels;
}

inline ::testing::AssertionResult samePicture(const platform::PixelBytes& actual,
                                              const platform::PixelBytes& expected) {
    int differing = 0;
    int first = -1;
    for (int i = 0; i < platform::pixelCount; ++i) {
        if (actual[i] == expected[i]) continue;
        if (first < 0) first = i;
        ++differing;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ; the first is (" << first % platform::screenWidth << ", "
           << first / platform::screenWidth << "): " << int{actual[first]} << " where "
           << int{expected[first]} << " was expected";
}

}  // namespace crescent::testing
