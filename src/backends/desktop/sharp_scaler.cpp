/*
 * Turns palette-indexed pixels into 32-bit window pixels with precomputed taps, one per column and
 * one per row of the picture's place. The horizontal pass runs in `update` and is cached per
 * picture row; the vertical pass runs in `writeRows`, which blends two cached rows. So `resize`
 * comes first, then `update`, then the writing methods, which read only what `update` left behind.
 */
#include "backends/desktop/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/colour_widening.h"

namespace crescent::desktop {

using platform::screenHeight;
using platform::screenWidth;

namespace {

constexpr std::uint32_t black = 0xFF000000u;

// `weight` / 256 of `second` and the rest of `first`, each 8-bit channel rounded to nearest;
// two channels at a time, each in a 16-bit lane that its products cannot overflow.
std::uint32_t blend(std::uint32_t first, std::uint32_t second, std::uint32_t weight) {
    // The two weights sum to 256, so a lane reaches at most 255 * 256 + 128 = 65408 and never
    // carries into its neighbour.
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue =
        ((first & 0xFF00FFu) * keep + (second & 0xFF00FFu) * weight + 0x800080u) >> 8;
    // Not shifted back down: alpha and green were moved down 8 bits first, so their results
    // already stand in their final bytes.
    const std::uint32_t alphaGreen =
        ((first >> 8 & 0xFF00FFu) * keep + (second >> 8 & 0xFF00FFu) * weight + 0x800080u);
    return (redBlue & 0xFF00FFu) | (alphaGreen & 0xFF00FF00u);
}

}  // namespace

std::vector<SharpScaler::Tap> linearTaps(int sourceSize, int scaledSize, int outputSize) {
    const int repeat = scaledSize / sourceSize;
    std::vector<SharpScaler::Tap> taps(static_cast<std::size_t>(outputSize));
    // Output pixel i's centre, in repeated pixels less half of one (the first centre), is
    // ((2i + 1) * scaledSize - outputSize) / (2 * outputSize): exact in whole numbers.
    const std::int64_t denominator = 2 * std::int64_t{outputSize};
    // For 320 pixels repeated to 640 and shown on 480, pixel 1 has `at` = 3 * 640 - 480 = 1440
    // over 960: repeated pixels 1 and 2, which are source pixels 0 and 1, at weight 128. Pixel 0
    // falls between repeated pixels 0 and 1, both source pixel 0, and needs no blend.
    for (int i = 0; i < outputSize; ++i) {
        const std::int64_t at =
            std::max<std::int64_t>(0, (2 * std::int64_t{i} + 1) * scaledSize - outputSize);
        const int near = static_cast<int>(at / denominator);
        // Without the limit, the last pixel would reach past the source when `scaledSize` equals
        // `outputSize`.
        const int far = std::min(near + 1, scaledSize - 1);
        SharpScaler::Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = near / repeat;
        if (far / repeat != tap.first) {
            tap.weight = static_cast<std::uint32_t>((at % denominator * 256 + denominator / 2) /
                                                    denominator);
        }
        // A weight that rounds to nothing leaves the pixel wholly the first's.
        tap.second = tap.weight != 0 ? far / repeat : tap.first;
    }
    return taps;
}

void SharpScaler::resize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
    layout_ = pictureLayout(width, height);
    columns_ = linearTaps(screenWidth, layout_.scaledWidth, layout_.width);
    rows_ = linearTaps(screenHeight, layout_.scaledHeight, layout_.height);
    scaledRows_.assign(static_cast<std::size_t>(screenHeight) * layout_.width, black);
    // The cache now holds only black at the new width, so the next `update` must refill every row,
    // whatever its caller reports as changed.
    stale_ = true;
}

RowSpan SharpScaler::update(const platform::PixelBytes& pixels,
                            const platform::PaletteColours& palette,
                            const shared::ChangedRows& changed) {
    // Rows not marked keep the colours they were last converted with, so a palette change shows
    // only in rows marked as changed.
    const shared::ChangedRows scaled = stale_ ? shared::ChangedRows().set() : changed;
    stale_ = false;
    if (scaled.none()) return {};
    const platform::ColourTable colours = platform::colourTableOf<platform::argbOf>(palette);
    for (int y = 0; y < screenHeight; ++y) {
        if (!scaled[y]) continue;
        const std::uint8_t* source = pixels.data() + y * screenWidth;
        std::uint32_t* out = scaledRows_.data() + static_cast<std::size_t>(y) * layout_.width;
        for (const Tap& tap : columns_) {
            const std::uint32_t near = colours[source[tap.first]];
            *out++ = tap.weight == 0 ? near : blend(near, colours[source[tap.second]], tap.weight);
        }
    }
    // One span covers everything between the first and last affected row, unchanged rows included.
    RowSpan span{layout_.height, -1};
    for (int y = 0; y < layout_.height; ++y) {
        const Tap& tap = rows_[static_cast<std::size_t>(y)];
        // A blended window row depends on two picture rows, and a change in either alters it.
        if (scaled[tap.first] || (tap.weight != 0 && scaled[tap.second])) {
            span.first = std::min(span.first, y);
            span.last = y;
        }
    }
    if (span.empty()) return {};
    return {span.first + layout_.y, span.last + layout_.y};
}

void SharpScaler::writeRows(RowSpan rows, std::uint32_t* out, std::ptrdiff_t pitch) const {
    const auto width = static_cast<std::size_t>(layout_.width);
    auto* rowBytes = reinterpret_cast<std::uint8_t*>(out);
    for (int y = rows.first; y <= rows.last; ++y, rowBytes += pitch) {
        // `rows` counts from the window's top, the taps from the top of the picture's place.
        const Tap& tap = rows_[static_cast<std::size_t>(y - layout_.y)];
        auto* row = reinterpret_cast<std::uint32_t*>(rowBytes);
        const std::uint32_t* near = scaledRows_.data() + tap.first * width;
        if (tap.weight == 0) {
            std::memcpy(row, near, width * sizeof *row);
            continue;
        }
        const std::uint32_t* far = scaledRows_.data() + tap.second * width;
        for (std::size_t x = 0; x < width; ++x) row[x] = blend(near[x], far[x], tap.weight);
    }
}

void SharpScaler::writeWindow(std::uint32_t* out, std::ptrdiff_t pitch) const {
    auto* rowBytes = reinterpret_cast<std::uint8_t*>(out);
    for (int y = 0; y < windowHeight_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(rowBytes + y * pitch);
        // The bars are whatever `writeRows` then leaves uncovered.
        std::fill(row, row + windowWidth_, black);
    }
    writeRows({layout_.y, layout_.y + layout_.height - 1},
              reinterpret_cast<std::uint32_t*>(rowBytes + layout_.y * pitch) + layout_.x, pitch);
}

}  // namespace crescent::desktop
