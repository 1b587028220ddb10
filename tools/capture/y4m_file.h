// A YUV4MPEG2 stream of the 320x200 picture, as common players and encoders read it.
//
// The header is "YUV4MPEG2 W320 H200 F70:1 Ip A5:6 C444 XCOLORRANGE=LIMITED": 70 frames a
// second, progressive, pixels 5 wide to 6 tall so that players show the picture at 4:3,
// full-resolution colour (4:4:4), so that a line one pixel wide keeps its colour, and studio
// range, said outright. Colours are BT.601; the format has no way to say so, nor to name
// primaries or a transfer. It holds no sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "capture/output_file.h"
#include "capture/video_writer.h"

namespace crescent::capture {

inline constexpr std::string_view y4mStreamHeader =
    "YUV4MPEG2 W320 H200 F70:1 Ip A5:6 C444 XCOLORRANGE=LIMITED\n";
inline constexpr std::string_view y4mFrameHeader = "FRAME\n";

class Y4mFile final : public VideoWriter {
public:
    // Creates the file and writes the stream header.
    explicit Y4mFile(const OutputName& name);

    void showPicture(const Picture& picture) override;
    void writeFrames(std::int64_t frames) override;
    void writeSamples(std::span<const std::int16_t>) override {}
    void finish() override { file_.close(); }

private:
    OutputFile file_;
    // One frame: its header, then the Y, Cb and Cr planes.
    std::vector<std::uint8_t> frame_;
};

}  // namespace crescent::capture
