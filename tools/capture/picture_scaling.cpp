/*
 * Builds a 256-entry colour table from the palette once, then turns each source row into one luma
 * row and two half-width colour rows. The finished rows are copied down as often as the vertical
 * scale asks, so the per-column work runs once per source row. Rows are placed by the caller's
 * stride.
 */
#include "capture/picture_scaling.h"

#include <array>
#include <cstring>

#include "capture/studio_colour.h"

namespace crescent::capture {

namespace {

using platform::screenHeight;
using platform::screenWidth;

constexpr int chromaWidth = scaledWidth / 2;
constexpr int chromaRowsPerPixel = pixelHeightScale / 2;

// The source column seen by scaled column `x`.
constexpr int sourceColumn(int x) {
    return x / pixelWidthScale;
}

void copyRow(const std::uint8_t* row, int width, Plane plane, int firstRow, int rows) {
    for (int i = 0; i < rows; ++i) {
        std::memcpy(plane.data + (firstRow + i) * plane.stride, row,
                    static_cast<std::size_t>(width));
    }
}

}  // namespace

void scaleToYuv420(const Picture& picture, Plane y, Plane cb, Plane cr) {
    const std::array<YCbCr, 256> colours = studioColours(picture.palette);
    std::array<std::uint8_t, scaledWidth> lumaRow{};
    std::array<std::uint8_t, chromaWidth> cbRow{};
    std::array<std::uint8_t, chromaWidth> crRow{};
    for (int row = 0; row < screenHeight; ++row) {
        const std::uint8_t* source = picture.pixels.data() + row * screenWidth;
        for (int x = 0; x < scaledWidth; ++x) lumaRow[x] = colours[source[sourceColumn(x)]].y;
        // For c = 1, scaled columns 2 and 3 both lie in source column 0, so the mean is that
        // pixel's own value; for c = 2, columns 4 and 5 lie in 0 and 1 and are averaged.
        for (int c = 0; c < chromaWidth; ++c) {
            const YCbCr left = colours[source[sourceColumn(2 * c)]];
            const YCbCr right = colours[source[sourceColumn(2 * c + 1)]];
            // The sum is taken in int, so it cannot wrap; the 1 rounds halves up: 100 and 101 give
            // 101.
            cbRow[c] = static_cast<std::uint8_t>((left.cb + right.cb + 1) / 2);
            crRow[c] = static_cast<std::uint8_t>((left.cr + right.cr + 1) / 2);
        }
        copyRow(lumaRow.data(), scaledWidth, y, row * pixelHeightScale, pixelHeightScale);
        copyRow(cbRow.data(), chromaWidth, cb, row * chromaRowsPerPixel, chromaRowsPerPixel);
        copyRow(crRow.data(), chromaWidth, cr, row * chromaRowsPerPixel, chromaRowsPerPixel);
    }
}

}  // namespace crescent::capture
