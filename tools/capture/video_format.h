// The kinds of video file the capture writes, told apart by the file's extension.
#pragma once

#include <filesystem>
#include <optional>

namespace crescent::capture {

// Every format: one frame per 1/70 s of the show's clock, as the display refreshed.
inline constexpr int videoFramesPerSecond = 70;

enum class VideoFormat {
    y4m,   // raw YUV4MPEG2 at 320x200, pixels 5:6
    mp4,   // H.264 and AAC at 1600x1200, for browsers and sharing
    webm,  // VP9 and Opus at 1600x1200, open formats
    mkv,   // lossless FFV1 and FLAC at 320x200, pixels 5:6, for archives
};

// The format a file of this name is written in, by its extension (in any letter case), or
// nothing when the extension is none of .y4m, .mp4, .webm and .mkv or the name is only one.
std::optional<VideoFormat> videoFormatFor(const std::filesystem::path& file);

// Whether the format scales each pixel to 5x6 square device pixels.
inline bool scalesPixels(VideoFormat format) {
    return format == VideoFormat::mp4 || format == VideoFormat::webm;
}

}  // namespace crescent::capture
