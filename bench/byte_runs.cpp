/*
 * Compares two pictures byte by byte, gathers neighbouring differences into runs that stop at the
 * row's edge, and can fold such a list into one run of the same total length.
 */
#include "byte_runs.h"

#include <algorithm>

namespace crescent::bench {

namespace {
constexpr std::size_t pictureBytes = platform::pixelCount;
constexpr std::size_t rowBytes = platform::screenWidth;
}  // namespace

std::vector<ByteRun> changedRuns(const platform::PixelBytes& before,
                                 const platform::PixelBytes& after) {
    std::vector<ByteRun> runs;
    for (std::size_t rowStart = 0; rowStart < pictureBytes; rowStart += rowBytes) {
        const std::size_t rowEnd = rowStart + rowBytes;
        for (std::size_t at = rowStart; at < rowEnd;) {
            if (before[at] == after[at]) {
                ++at;
                continue;
            }
            const std::size_t first = at;
            while (at < rowEnd && before[at] != after[at]) ++at;
            // The first byte's value stands for the whole run, so the run is exact only where a
            // single colour was drawn.
            runs.push_back({first, at - first, after[first]});
        }
    }
    return runs;
}

std::size_t byteCount(const std::vector<ByteRun>& runs) {
    std::size_t count = 0;
    for (const ByteRun& run : runs) count += run.length;
    return count;
}

ByteRun asOneRun(const std::vector<ByteRun>& runs) {
    if (runs.empty()) return {};
    const std::size_t length = byteCount(runs);
    // A start too near the end is pulled back to fit: 100 bytes from offset 63,950 of 64,000 start
    // at 63,900.
    return {std::min(runs.front().offset, pictureBytes - length), length, runs.front().value};
}

}  // namespace crescent::bench
