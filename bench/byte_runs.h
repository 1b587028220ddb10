// The floors' raw material: the bytes a drawing call touches, as runs along the rows of the
// picture, and the cheapest way to write them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace crescent::bench {

// `length` bytes from byte `offset` of the picture, all written with `value`.
struct ByteRun {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::uint8_t value = 0;
};

// The runs of bytes, each within one row, where `after` differs from `before`.
std::vector<ByteRun> changedRuns(const platform::PixelBytes& before,
                                 const platform::PixelBytes& after);

// All of `runs` as one run of as many bytes, from the first of them on: the floor of a call
// whose bytes a single memset could write.
ByteRun asOneRun(const std::vector<ByteRun>& runs);

std::size_t byteCount(const std::vector<ByteRun>& runs);

// The floor's writing: one memset per run.
inline void writeRuns(platform::PixelBytes& pixels, const std::vector<ByteRun>& runs) {
    for (const ByteRun& run : runs) std::memset(pixels.data() + run.offset, run.value, run.length);
}

}  // namespace crescent::bench
