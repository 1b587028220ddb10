#include "icon/moon_icon.h"

#include <algorithm>
#include <array>

#include "platform/colour_widening.h"

namespace crescent::icon {

namespace {

// A picture pixel is 5 units wide and 6 high, so the square is 480 units on each side.
constexpr int pixelWidth = 5;
constexpr int pixelHeight = 6;
constexpr int side = iconColumns * pixelWidth;
static_assert(side == iconRows * pixelHeight, "the cut-out is shown as a square");

struct Share {
    int source;  // a picture column or row, counted from the square's edge
    int weight;  // how much of it lies under the icon pixel
};

// For each of `size` icon pixels along one side, the picture pixels (`count` of them, each
// `unit` long) under it and how much of each. Measured in units of 1/size, an icon pixel is
// `side` long and its shares add up to exactly that.
std::vector<std::vector<Share>> shares(int count, int unit, int size) {
    std::vector<std::vector<Share>> all(static_cast<std::size_t>(size));
    for (int target = 0; target < size; ++target) {
        const int targetStart = target * side;
        for (int source = 0; source < count; ++source) {
            const int sourceStart = source * unit * size;
            const int start = std::max(sourceStart, targetStart);
            const int end = std::min(sourceStart + unit * size, targetStart + side);
            if (end > start) all[static_cast<std::size_t>(target)].push_back({source, end - start});
        }
    }
    return all;
}

}  // namespace

std::vector<std::uint8_t> moonIcon(const platform::PixelBytes& pixels,
                                   const platform::PaletteColours& palette, int size) {
    const auto columnShares = shares(iconColumns, pixelWidth, size);
    const auto rowShares = shares(iconRows, pixelHeight, size);
    constexpr std::int64_t whole = std::int64_t{side} * side;
    std::vector<std::uint8_t> icon;
    icon.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
    for (const std::vector<Share>& rowShare : rowShares) {
        for (const std::vector<Share>& columnShare : columnShares) {
            std::array<std::int64_t, 3> sum{};
            for (const Share& row : rowShare) {
                for (const Share& column : columnShare) {
                    const int at =
                        (iconTop + row.source) * platform::screenWidth + iconLeft + column.source;
                    const platform::Rgb6& colour = palette[pixels[static_cast<std::size_t>(at)]];
                    const std::int64_t weight = std::int64_t{row.weight} * column.weight;
                    sum[0] += weight * platform::widenComponent(colour.red);
                    sum[1] += weight * platform::widenComponent(colour.green);
                    sum[2] += weight * platform::widenComponent(colour.blue);
                }
            }
            // The mean over the icon pixel's area, rounded to the nearest level, halves up.
            for (const std::int64_t channel : sum) {
                icon.push_back(static_cast<std::uint8_t>((channel + whole / 2) / whole));
            }
        }
    }
    return icon;
}

}  // namespace crescent::icon
