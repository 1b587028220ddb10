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
#include <string_view>

#include "backends/shared/show_record.h"
#include "backends/shared/speaker_playback.h"

namespace {

// The audio thread asks for 128 frames at a time.
constexpr int largestBlock = 4096;

std::optional<crescent::shared::SpeakerPlayback> playback;
std::array<std::int16_t, largestBlock> samples{};
std::array<float, largestBlock> sound{};

// The sound's part of the record (shared::ShowRecord), for a page whose test asked for one:
// the lines written since the worklet last took them, each ending in a line feed.
bool keepingRecord = false;
std::array<char, 4096> recordText{};
std::size_t recordLength = 0;
// Room for the longest line ShowRecord writes, and its line feed.
constexpr std::size_t longestLine = 128;
crescent::shared::ShowRecord record([](std::string_view line) {
    const std::size_t length = std::min(line.size(), longestLine - 1);
    std::copy_n(line.begin(), length, recordText.begin() + recordLength);
    recordLength += length;
    recordText[recordLength++] = '\n';
});
std::int64_t lostRecorded = 0;

}  // namespace

extern "C" {

// Starts the speaker afresh, silent, for a device at `sampleRate` whose audio thread renders
// `blockFrames` frames at once; with a record of what its sound does when `keepRecord` is 1.
EMSCRIPTEN_KEEPALIVE void crescent_speaker_start(int sampleRate, int blockFrames, int keepRecord) {
    playback.reset();
    playback.emplace(sampleRate, blockFrames);
    keepingRecord = keepRecord != 0;
    lostRecorded = 0;
    if (keepingRecord) {
        playback->keepRecord();
        record.soundOpened(sampleRate);
    }
}

// The tone engine's change: from engine period `period` on, `divisor` for `periods` periods
// (a period number is exact in a double for far longer than any run).
EMSCRIPTEN_KEEPALIVE void crescent_speaker_change(double period, int divisor, int periods) {
    if (!playback) return;
    playback->change({static_cast<std::int64_t>(period), static_cast<std::uint16_t>(divisor),
                      static_cast<std::uint16_t>(periods)});
}

// The show stands still (1: paused, or its page hidden) or goes on from where it stood (0):
// meanwhile the speaker begins nothing the show handed over before.
EMSCRIPTEN_KEEPALIVE void crescent_speaker_hold(int held) {
    if (playback) playback->hold(held != 0);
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

// The record's lines since the last call, NUL-terminated (empty when no record is kept): what
// the renderer has done since (SquareWaveRenderer::Event), and how many of its events the
// record has lost, whenever that grows. Called on the audio thread, between blocks.
EMSCRIPTEN_KEEPALIVE const char* crescent_speaker_record() {
    if (playback && keepingRecord) {
        while (recordLength + 2 * longestLine <= recordText.size()) {
            const std::optional<crescent::SquareWaveRenderer::Event> event = playback->takeEvent();
            if (!event) break;
            record.sound(*event);
        }
        const std::int64_t lost = playback->renderer().eventsLost();
        if (lost != lostRecorded) {
            record.lost(lost);
            lostRecorded = lost;
        }
    }
    recordText[recordLength] = '\0';
    recordLength = 0;
    return recordText.data();
}

}  // extern "C"
