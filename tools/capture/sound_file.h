// The run's sound: the speaker changes the tone engine made, rendered by the same square-wave
// synthesis the desktop's audio uses, into a WAV file as long as the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "capture/output_file.h"
#include "capture/run_sound.h"
#include "platform/platform.h"

namespace crescent::capture {

// Renders the changes from the clock's start up to timer time `endUnits` at soundSampleRate
// as 16-bit mono PCM, from sample `firstSample` on. Returns the number of samples written.
std::int64_t writeSound(const OutputName& name, const std::vector<platform::SpeakerChange>& changes,
                        std::int64_t endUnits, std::int64_t firstSample = 0);

}  // namespace crescent::capture
