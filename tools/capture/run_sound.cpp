#include "capture/run_sound.h"

#include <algorithm>

namespace crescent::capture {

namespace {

// A block is rendered at a time, with the ring topped up before each. The engine makes at
// most two changes per engine period (a tone's start and a silence), and a block of 4800
// samples (0.1 s) spans under 60 periods, so the ring's 256 hold every change that falls
// inside a block.
constexpr std::int64_t blockSamples = 4800;
constexpr std::size_t ringChanges = 256;

}  // namespace

RunSound::RunSound(const std::vector<platform::SpeakerChange>& changes)
    : changes_(changes),
      timeline_(ringChanges),
      renderer_(timeline_, soundSampleRate),
      block_(static_cast<std::size_t>(blockSamples)) {}

void RunSound::renderUntil(std::int64_t end, const Consumer& consume) {
    while (renderer_.samplesRendered() < end) {
        while (changesTaken_ < changes_.size() && timeline_.push(changes_[changesTaken_])) {
            ++changesTaken_;
        }
        const auto count =
            static_cast<std::size_t>(std::min(blockSamples, end - renderer_.samplesRendered()));
        const std::span<std::int16_t> samples(block_.data(), count);
        renderer_.render(samples);
        consume(samples);
    }
}

}  // namespace crescent::capture
