// The speaker's playback as a WebAssembly module of its own, for the page's AudioWorklet: the
// same SpeakerPlayback the desktop's audio callback runs, here on the browser's audio thread.
// The page's thread hands it the tone engine's changes as messages and never renders a sample,
// so however long that thread is busy, a tone already handed over sounds whole.
//
// Built without exceptions and without the emscripten runtime: the worklet instantiates it
// itself; its one import is the exit it takes on a fault of its own.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "backends/shared/speaker_playback.h"

namespace {

// The audio thread asks for 128 frames at a time.
constexpr int largestBlock = 4096;

std::optional<crescent::shared::SpeakerPlayback> playback;
std::array<std::int16_t, largestBlock> samples{};
std::array<float, largestBlock> sound{};

}  // namespace

extern "C" {

// Starts the speaker afresh, silent, for a device at `sampleRate` whose audio thread renders
// `blockFrames` frames at once.
EMSCRIPTEN_KEEPALIVE void crescent_speaker_start(int sampleRate, int blockFrames) {
    playback.reset();
    playback.emplace(sampleRate, blockFrames);
}

// The tone engine's change: from engine period `period` on, `divisor` for `periods` periods
// (a period number is exact in a double for far longer than any run).
EMSCRIPTEN_KEEPALIVE void crescent_speaker_change(double period, int divisor, int periods) {
    if (!playback) return;
    playback->change({static_cast<std::int64_t>(period), static_cast<std::uint16_t>(divisor),
                      static_cast<std::uint16_t>(periods)});
}

// The next `frames` samples, in -1..1; silence before the speaker has started.
EMSCRIPTEN_KEEPALIVE const float* crescent_speaker_render(int frames) {
    const auto count = static_cast<std::size_t>(std::clamp(frames, 0, largestBlock));
    const std::span<std::int16_t> block(samples.data(), count);
    if (playback) {
        playback->fill(block);
    } else {
        std::fill(block.begin(), block.end(), std::int16_t{0});
    }
    for (std::size_t i = 0; i < count; ++i) sound[i] = static_cast<float>(samples[i]) / 32768.0f;
    return sound.data();
}

// How many breaks the renderer has made since the speaker started (SquareWaveRenderer::Break),
// and break number `index` among the last ones kept: its kind (0 started, 1 moved, 2 cut,
// 3 resumed), its sample and its lateness, for the page's tests to read through the worklet.
EMSCRIPTEN_KEEPALIVE double crescent_speaker_breaks() {
    return playback ? static_cast<double>(playback->renderer().breakCount()) : 0;
}
EMSCRIPTEN_KEEPALIVE int crescent_speaker_break_kind(double index) {
    return static_cast<int>(playback->renderer().breakAt(static_cast<std::int64_t>(index)).kind);
}
EMSCRIPTEN_KEEPALIVE double crescent_speaker_break_sample(double index) {
    return static_cast<double>(
        playback->renderer().breakAt(static_cast<std::int64_t>(index)).sample);
}

EMSCRIPTEN_KEEPALIVE double crescent_speaker_break_lateness(double index) {
    return static_cast<double>(
        playback->renderer().breakAt(static_cast<std::int64_t>(index)).lateness);
}
// The latency's cap, in samples.
EMSCRIPTEN_KEEPALIVE double crescent_speaker_latency_cap() {
    return playback ? static_cast<double>(playback->renderer().latencyBounds().cap) : 0;
}

}  // extern "C"
