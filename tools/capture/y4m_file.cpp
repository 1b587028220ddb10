#include "capture/y4m_file.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/colour_widening.h"

namespace crescent::capture {

namespace {

using platform::pixelCount;

// BT.601 luma weights of red and blue; green has the rest.
constexpr double redWeight = 0.299;
constexpr double blueWeight = 0.114;

std::uint8_t quantised(double value) {
    return static_cast<std::uint8_t>(std::lround(value));
}

}  // namespace

YCbCr studioYCbCr(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double luma = redWeight * r + (1 - redWeight - blueWeight) * g + blueWeight * b;
    // Studio range: luma spans 219 steps from 16, each colour difference 224 steps about 128.
    return {quantised(16 + 219 * luma), quantised(128 + 224 * (b - luma) / (2 * (1 - blueWeight))),
            quantised(128 + 224 * (r - luma) / (2 * (1 - redWeight)))};
}

Y4mFile::Y4mFile(const std::filesystem::path& path)
    : file_(path), frame_(y4mFrameHeader.size() + 3 * pixelCount) {
    file_.write(y4mStreamHeader);
    std::copy(y4mFrameHeader.begin(), y4mFrameHeader.end(), frame_.begin());
}

void Y4mFile::writeFrames(const platform::PixelBytes* pixels,
                          const platform::PaletteColours* palette, std::int64_t count) {
    if (count <= 0) return;
    std::uint8_t* const y = frame_.data() + y4mFrameHeader.size();
    std::uint8_t* const cb = y + pixelCount;
    std::uint8_t* const cr = cb + pixelCount;
    if (pixels == nullptr || palette == nullptr) {
        const YCbCr black = studioYCbCr(0, 0, 0);
        std::fill(y, y + pixelCount, black.y);
        std::fill(cb, cb + pixelCount, black.cb);
        std::fill(cr, cr + pixelCount, black.cr);
    } else {
        std::array<YCbCr, 256> colours{};
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const platform::Rgb6 entry = (*palette)[i];
            colours[i] = studioYCbCr(platform::widenComponent(entry.red),
                                     platform::widenComponent(entry.green),
                                     platform::widenComponent(entry.blue));
        }
        for (int i = 0; i < pixelCount; ++i) {
            const YCbCr colour = colours[(*pixels)[i]];
            y[i] = colour.y;
            cb[i] = colour.cb;
            cr[i] = colour.cr;
        }
    }
    for (std::int64_t i = 0; i < count; ++i) file_.write(frame_);
}

}  // namespace crescent::capture
