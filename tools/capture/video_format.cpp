#include "capture/video_format.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "capture/picture_scaling.h"

namespace crescent::capture {

namespace {

using platform::screenHeight;
using platform::screenWidth;

// H.264 at x264's veryfast preset and constant quality 16: single-pixel lines stay crisp, and
// a repetition is well under 30 MB. More frame threads than 6 mostly wait on each other at
// 1600x1200: x264 took 9.1 s for the chirps with 6 threads, 10.1 s with 8 and 32 s with its
// own choice for 15 cores (22), with 2.4 times the memory.
constexpr std::array<EncoderOption, 2> mp4Video{{{"preset", "veryfast"}, {"crf", "16"}}};
// faststart puts the index first, so a browser can play the file while it loads.
constexpr std::array<EncoderOption, 1> mp4Muxer{{{"movflags", "+faststart"}}};

// VP9 at constant quality 24 with libvpx's realtime deadline at its fastest speed (8), rows
// encoded in parallel over four tile columns: a repetition encodes in 23 s here, where the
// "good" deadline even at its fastest speed (5) barely kept up with real time, for a file 7%
// smaller.
constexpr std::array<EncoderOption, 6> webmVideo{{{"deadline", "realtime"},
                                                  {"cpu-used", "8"},
                                                  {"crf", "24"},
                                                  {"b", "0"},
                                                  {"row-mt", "1"},
                                                  {"tile-columns", "2"}}};

// FFV1 version 3, every frame a key frame in four checked slices (encoded in parallel); the
// 320x200 picture itself as 8-bit blue, green and red, kept bit for bit.
constexpr std::array<EncoderOption, 4> mkvVideo{
    {{"level", "3"}, {"g", "1"}, {"slices", "4"}, {"slicecrc", "1"}}};

constexpr std::array<VideoFormatFacts, 4> formats{{
    {VideoFormat::mp4, ".mp4", "H.264 and AAC", scaledWidth, scaledHeight, 1, 1, "mp4", "libx264",
     PictureConversion::scaledStudioYuv420, mp4Video, 6, "aac", 128000, mp4Muxer},
    {VideoFormat::webm,
     ".webm",
     "VP9 and Opus",
     scaledWidth,
     scaledHeight,
     1,
     1,
     "webm",
     "libvpx-vp9",
     PictureConversion::scaledStudioYuv420,
     webmVideo,
     8,
     "libopus",
     96000,
     {}},
    {VideoFormat::mkv,
     ".mkv",
     "lossless FFV1 and FLAC",
     screenWidth,
     screenHeight,
     5,
     6,
     "matroska",
     "ffv1",
     PictureConversion::screenBgr0,
     mkvVideo,
     4,
     "flac",
     0,
     {}},
    // Written by the capture itself: YUV4MPEG2, BT.601 studio range at full colour resolution.
    {VideoFormat::y4m,
     ".y4m",
     "raw YUV 4:4:4, no sound",
     screenWidth,
     screenHeight,
     5,
     6,
     nullptr,
     nullptr,
     PictureConversion::screenStudioYuv444,
     {},
     1,
     nullptr,
     0,
     {}},
}};

}  // namespace

std::span<const VideoFormatFacts> videoFormats() {
    return formats;
}

const VideoFormatFacts& factsOf(VideoFormat format) {
    return *std::find_if(formats.begin(), formats.end(),
                         [&](const VideoFormatFacts& facts) { return facts.format == format; });
}

std::optional<VideoFormat> videoFormatFor(const std::filesystem::path& file) {
    // A name that is nothing but the extension counts as hidden and has none.
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const VideoFormatFacts& facts : formats) {
        if (extension == facts.extension) return facts.format;
    }
    return std::nullopt;
}

std::string videoExtensionList() {
    std::string list;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0) list += i + 1 == formats.size() ? " or " : ", ";
        list += formats[i].extension;
    }
    return list;
}

}  // namespace crescent::capture
