#include "capture/sound_file.h"

#include <algorithm>
#include <array>

#include "capture/wav_file.h"
#include "sound/speaker_timeline.h"
#include "sound/square_wave.h"
#include "platform/time_units.h"

namespace crescent::capture {

namespace {
constexpr std::int64_t blockSamples = 4800;
}

std::int64_t writeSound(const std::filesystem::path& path,
                        std::span<const platform::SpeakerChange> changes, std::int64_t endUnits) {
    // The run is over, so the whole timeline fits into one ring before rendering starts.
    SpeakerTimeline timeline(changes.size() + 1);
    for (const platform::SpeakerChange& change : changes) {
        timeline.push(SpeakerChange{change.period, change.divisor});
    }
    SquareWaveRenderer renderer(timeline, soundSampleRate);
    const std::int64_t total = platform::samplesBefore(endUnits, soundSampleRate);
    WavFile wav(path, soundSampleRate, total);
    std::array<std::int16_t, blockSamples> block{};
    while (renderer.samplesRendered() < total) {
        const auto count =
            static_cast<std::size_t>(std::min(blockSamples, total - renderer.samplesRendered()));
        const std::span<std::int16_t> samples(block.data(), count);
        renderer.render(samples);
        wav.append(samples);
    }
    wav.close();
    return total;
}

}  // namespace crescent::capture
