// The WAV file's bytes: little-endian numbers and samples, whatever the machine's byte order
// (the file needs no library, so this runs wherever the capture is built).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "capture/wav_file.h"
#include "capture_testing.h"

namespace crescent::capture {
namespace {

namespace fs = std::filesystem;
using test_support::freshFolder;
using test_support::littleEndian;
using test_support::readFile;

TEST(CaptureFiles, WavHeaderDescribesMono16BitPcm) {
    const fs::path path = freshFolder("wav") / "s.wav";
    WavFile wav(path, 48000, 3);
    const std::int16_t samples[] = {1, -2, 9000};
    wav.append(samples);
    wav.close();
    const std::string bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 44u + 6u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(littleEndian(bytes, 4, 4), 36u + 6u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(bytes, 16, 4), 16u);
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1u);  // PCM
    EXPECT_EQ(littleEndian(bytes, 22, 2), 1u);  // mono
    EXPECT_EQ(littleEndian(bytes, 24, 4), 48000u);
    EXPECT_EQ(littleEndian(bytes, 28, 4), 96000u);
    EXPECT_EQ(littleEndian(bytes, 32, 2), 2u);
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(littleEndian(bytes, 40, 4), 6u);
    EXPECT_EQ(littleEndian(bytes, 44, 2), 1u);
    EXPECT_EQ(littleEndian(bytes, 46, 2), 0xFFFEu);
    EXPECT_EQ(littleEndian(bytes, 48, 2), 9000u);
}

}  // namespace
}  // namespace crescent::capture
