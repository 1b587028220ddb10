/*
 * Builds a WAV file front to back: the constructor writes a header that already states the final
 * length, and append only adds sample bytes after it. The sizes in the header are not revisited,
 * so the samples appended must add up to the count given at construction.
 */
#include "capture/wav_file.h"

#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_error.h"

namespace crescent::capture {

namespace {

constexpr int channels = 1;
constexpr int bytesPerSample = 2;

// WAV numbers are little-endian, whatever the machine.
void put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    // Lowest byte first: 0x1234 with size 2 is stored as 34 12.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put(std::vector<std::uint8_t>& bytes, std::string_view tag) {
    bytes.insert(bytes.end(), tag.begin(), tag.end());
}

std::vector<std::uint8_t> header(int sampleRate, std::int64_t sampleCount) {
    // The narrowing loses nothing because the constructor runs checkedLength first.
    const auto dataSize = static_cast<std::uint32_t>(sampleCount * bytesPerSample);
    std::vector<std::uint8_t> bytes;
    put(bytes, "RIFF");
    // Counts everything after this field, 36 header bytes plus the data: 10 samples give 36 + 20 =
    // 56.
    put(bytes, static_cast<std::uint32_t>(wavHeaderSize - 8) + dataSize, 4);
    put(bytes, "WAVE");
    put(bytes, "fmt ");
    put(bytes, 16, 4);
    put(bytes, 1, 2);  // PCM
    put(bytes, channels, 2);
    put(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    put(bytes, static_cast<std::uint32_t>(sampleRate * channels * bytesPerSample), 4);
    put(bytes, channels * bytesPerSample, 2);
    put(bytes, 8 * bytesPerSample, 2);
    put(bytes, "data");
    put(bytes, dataSize, 4);
    return bytes;
}

// Hands the name back so that the check can sit in file_'s initializer and throw before the file
// is constructed.
const OutputName& checkedLength(const OutputName& name, std::int64_t sampleCount) {
    if (sampleCount > maxWavSamples) {
        throw CaptureError("cannot write '" + name.shown.string() + "': " +
                           std::to_string(sampleCount) + " samples do not fit in a WAV file");
    }
    return name;
}

}  // namespace

WavFile::WavFile(const OutputName& name, int sampleRate, std::int64_t sampleCount)
    : file_(checkedLength(name, sampleCount)) {
    file_.write(header(sampleRate, sampleCount));
}

void WavFile::append(std::span<const std::int16_t> samples) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * bytesPerSample);
    for (const std::int16_t sample : samples) put(bytes, static_cast<std::uint16_t>(sample), 2);
    file_.write(bytes);
}

}  // namespace crescent::capture
