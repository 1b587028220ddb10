// What a video file takes: runs of frames of one picture, and the sound beside them.
#pragma once

#include <cstdint>
#include <span>

#include "capture/picture.h"

namespace crescent::capture {

class VideoWriter {
public:
    virtual ~VideoWriter() = default;

    // The picture the frames show from now on; given before the first frame, and again only
    // when it changes, since converting it is the costly part.
    virtual void showPicture(const Picture& picture) = 0;
    // Appends `frames` frames (at least one) of the picture shown.
    virtual void writeFrames(std::int64_t frames) = 0;
    // Appends the next samples of the run's sound (mono, at soundSampleRate).
    virtual void writeSamples(std::span<const std::int16_t> samples) = 0;
    // Ends the streams and closes the file; nothing is written after it.
    virtual void finish() = 0;
};

}  // namespace crescent::capture
