// A WAV file of 16-bit mono PCM whose length is known before the first sample is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "capture/output_file.h"

namespace crescent::capture {

// The canonical 44-byte RIFF header: "RIFF", "WAVE", a 16-byte "fmt " chunk, "data".
inline constexpr std::size_t wavHeaderSize = 44;
// The RIFF sizes are 32-bit.
inline constexpr std::int64_t maxWavSamples = (0xFFFFFFFFll - wavHeaderSize) / 2;

class WavFile {
public:
    // Writes the header for `sampleCount` samples at `sampleRate` per second; a count beyond
    // maxWavSamples is a CaptureError.
    WavFile(const OutputName& name, int sampleRate, std::int64_t sampleCount);

    void append(std::span<const std::int16_t> samples);
    // Closes the file; the caller has appended exactly `sampleCount` samples.
    void close() { file_.close(); }

private:
    OutputFile file_;
};

}  // namespace crescent::capture
