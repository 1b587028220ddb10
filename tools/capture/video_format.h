// The kinds of video file the capture writes, told apart by the file's extension, and in one
// table everything that makes each what it is: the options, the encoder, the usage text, the
// fuzz target and the tests all read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace crescent::capture {

// Every format: one frame per 1/70 s of the show's clock, as the display refreshed.
inline constexpr int videoFramesPerSecond = 70;

enum class VideoFormat { mp4, webm, mkv, y4m };

// How the show's picture becomes the frames of a format: each pixel scaled to 5x6 square pixels
// as BT.601 studio-range YCbCr 4:2:0 (FFmpeg's yuv420p), or each pixel once as the display's
// widened blue, green, red and a spare byte (bgr0), or once as studio-range YCbCr 4:4:4 (the
// capture's own .y4m writer).
enum class PictureConversion { scaledStudioYuv420, screenBgr0, screenStudioYuv444 };

// An option given to one of FFmpeg's encoders or muxers, by FFmpeg's names.
struct EncoderOption {
    const char* name;
    const char* value;
};

struct VideoFormatFacts {
    VideoFormat format;
    const char* extension;  // lower case, with its dot
    const char* contents;   // for the usage text: "H.264 and AAC"
    // The frame in device pixels, and the shape of one: 1:1 when the picture is scaled, 5:6
    // (5 wide to 6 tall) when each of the show's pixels is one device pixel.
    int width;
    int height;
    int pixelAspectWidth;
    int pixelAspectHeight;
    // FFmpeg's muxer and video encoder by FFmpeg's names; null for a format the capture
    // writes itself.
    const char* muxer;
    const char* videoEncoder;
    PictureConversion picture;
    std::span<const EncoderOption> videoOptions;
    // The video encoder's threads at most (more mostly wait on each other).
    unsigned encoderThreads;
    const char* soundEncoder;   // null for a format without sound (sound.wav still has it)
    std::int64_t soundBitRate;  // 0 for a lossless encoder
    std::span<const EncoderOption> muxerOptions;
};

// Every format, in the order the usage text lists them.
std::span<const VideoFormatFacts> videoFormats();

const VideoFormatFacts& factsOf(VideoFormat format);

// The format a file of this name is written in, by its extension (in any letter case), or
// nothing when the extension is no format's or the name is only one.
std::optional<VideoFormat> videoFormatFor(const std::filesystem::path& file);

// "FILE must end in .mp4, .webm, .mkv or .y4m, which choose its format"'s list of extensions.
std::string videoExtensionList();

}  // namespace crescent::capture
