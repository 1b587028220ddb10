#include "capture/sound_file.h"

#include "capture/wav_file.h"
#include "platform/time_units.h"

namespace crescent::capture {

std::int64_t writeSound(const OutputName& name, const std::vector<platform::SpeakerChange>& changes,
                        std::int64_t endUnits) {
    const std::int64_t total = platform::samplesBefore(endUnits, soundSampleRate);
    WavFile wav(name, soundSampleRate, total);
    RunSound sound(changes);
    sound.renderUntil(total, [&](std::span<const std::int16_t> samples) { wav.append(samples); });
    wav.close();
    return total;
}

}  // namespace crescent::capture
