// What a video file takes: runs of frames of one picture, and the sound beside them.
#pragma once

#include <cstdint>
#include <span>

#include "capture/picture.h"

namespace crescent::capture {

class VideoWriter {
public:
    virtual ~VideoWriter() = default;

    // Appends `frames` frames (at least one) all showing `picture`.
    virtual void writeFrames(const Picture& picture, std::int64_t frames) = 0;
    // Appends the next samples of the run's sound (mono, at soundSampleRate).
    virtual void writeSamples(std::span<const std::int16_t> samples) = 0;
    // Ends the streams and closes the file; nothing is written after it.
    virtual void finish() = 0;
};

}  // namespace crescent::capture
