// A YUV4MPEG2 stream of the 320x200 picture, as common players and encoders read it.
//
// The header is "YUV4MPEG2 W320 H200 F70:1 Ip A5:6 C444": 70 frames a second, progressive,
// pixels 5 wide to 6 tall so that players show the picture at 4:3, and full-resolution
// colour (4:4:4), so that a line one pixel wide keeps its colour. Colours are converted with
// BT.601 in studio range (Y 16..235, Cb and Cr 16..240), which is what players assume of a
// stream that does not say otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "capture/output_file.h"
#include "platform/platform.h"

namespace crescent::capture {

inline constexpr std::string_view y4mStreamHeader = "YUV4MPEG2 W320 H200 F70:1 Ip A5:6 C444\n";
inline constexpr std::string_view y4mFrameHeader = "FRAME\n";
inline constexpr int videoFramesPerSecond = 70;

struct YCbCr {
    std::uint8_t y = 0;
    std::uint8_t cb = 0;
    std::uint8_t cr = 0;
    friend bool operator==(const YCbCr&, const YCbCr&) = default;
};

// BT.601 studio range of an 8-bit red, green, blue.
YCbCr studioYCbCr(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

class Y4mFile {
public:
    // Creates the file and writes the stream header.
    explicit Y4mFile(const std::filesystem::path& path);

    // Writes `count` frames of the pixels shown through the palette (each widened as the
    // display shows it), or of a black screen when no graphics are shown (null pointers).
    void writeFrames(const platform::PixelBytes* pixels, const platform::PaletteColours* palette,
                     std::int64_t count);
    void close() { file_.close(); }

private:
    OutputFile file_;
    // One frame: its header, then the Y, Cb and Cr planes.
    std::vector<std::uint8_t> frame_;
};

}  // namespace crescent::capture
