/*
 * Renders the run's speaker changes in two passes over one synthesis, the first up to the clip's
 * start and the second into the WAV file.
 */
#include "capture/sound_file.h"

#include <algorithm>

#include "capture/wav_file.h"
#include "platform/time_units.h"

namespace crescent::capture {

std::int64_t writeSound(const OutputName& name, const std::vector<platform::SpeakerChange>& changes,
                        std::int64_t endUnits, std::int64_t firstSample) {
    const std::int64_t end = platform::samplesBefore(endUnits, soundSampleRate);
    // When the clip starts at or past the end this is 0, and the second pass below then renders
    // nothing, which matches the announced total.
    const std::int64_t total = std::max<std::int64_t>(end - firstSample, 0);
    WavFile wav(name, soundSampleRate, total);
    RunSound sound(changes);
    // What comes before the clip is rendered, for the synthesis's state, and dropped.
    sound.renderUntil(firstSample, [](std::span<const std::int16_t>) {});
    sound.renderUntil(end, [&](std::span<const std::int16_t> samples) { wav.append(samples); });
    wav.close();
    return total;
}

}  // namespace crescent::capture
