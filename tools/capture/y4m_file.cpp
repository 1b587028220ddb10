/*
 * Keeps one complete frame in memory, which showPicture repaints and writeFrames writes as often
 * as asked, so a still picture is converted only once.
 */
#include "capture/y4m_file.h"

#include <algorithm>

#include "capture/studio_colour.h"

namespace crescent::capture {

using platform::pixelCount;

Y4mFile::Y4mFile(const OutputName& name)
    : file_(name), frame_(y4mFrameHeader.size() + 3 * pixelCount) {
    file_.write(y4mStreamHeader);
    std::copy(y4mFrameHeader.begin(), y4mFrameHeader.end(), frame_.begin());
}

void Y4mFile::showPicture(const Picture& picture) {
    std::uint8_t* const y = frame_.data() + y4mFrameHeader.size();
    std::uint8_t* const cb = y + pixelCount;
    std::uint8_t* const cr = cb + pixelCount;
    // Converting the 256 palette entries first leaves one table lookup per pixel.
    const std::array<YCbCr, 256> colours = studioColours(picture.palette);
    for (int i = 0; i < pixelCount; ++i) {
        const YCbCr colour = colours[picture.pixels[static_cast<std::size_t>(i)]];
        y[i] = colour.y;
        cb[i] = colour.cb;
        cr[i] = colour.cr;
    }
}

// Before any showPicture call the planes still hold the vector's initial zeros.
void Y4mFile::writeFrames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) file_.write(frame_);
}

}  // namespace crescent::capture
