/*
 * Turns a MoonCutout into C++ source text, and a compiled table back into an equal cut-out. Both
 * directions rely on one packing of a pixel into 32 bits, so they must change together. The box
 * goes with the pixels because the flat list alone does not tell where a row ends.
 */
#include "icon/moon_table.h"

#include <cstdio>

namespace crescent::icon {

namespace {

constexpr std::uint32_t opaque = 0xff000000;
constexpr int entriesPerLine = 8;

}  // namespace

std::string moonTableSource(const MoonCutout& moon) {
    std::string source =
        "// The show's crescent moon, as crescent-icon cuts it out of the show's night sky\n"
        "// (crescent-icon MOON.raw SKY.raw table OUT); a test checks that it still is.\n"
        "constexpr int moonBox[] = {" +
        std::to_string(moon.left) + ", " + std::to_string(moon.top) + ", " +
        std::to_string(moon.columns) + ", " + std::to_string(moon.rows) +
        "};\n"
        "constexpr std::uint32_t moonPixels[] = {";
    char entry[16];
    for (std::size_t i = 0; i < moon.pixels.size(); ++i) {
        const std::optional<Rgb8>& colour = moon.pixels[i];
        // The top byte keeps a black crescent pixel, 0xff000000, apart from an empty one, 0; the
        // colour {255, 130, 0} packs to 0xffff8200.
        const std::uint32_t value = colour ? opaque | std::uint32_t{(*colour)[0]} << 16 |
                                                 std::uint32_t{(*colour)[1]} << 8 | (*colour)[2]
                                           : 0;
        std::snprintf(entry, sizeof entry, "0x%08x,", static_cast<unsigned>(value));
        source += i % entriesPerLine == 0 ? "\n    " : " ";
        source += entry;
    }
    return source + "\n};\n";
}

MoonCutout moonFromTable(const MoonTable& table) {
    MoonCutout moon{table.left, table.top, table.columns, table.rows, {}};
    moon.pixels.reserve(table.pixels.size());
    for (const std::uint32_t value : table.pixels) {
        if ((value & opaque) == 0) {
            moon.pixels.emplace_back();
        } else {
            // Each cast keeps the low eight bits and drops what lies above: 0xffff8200 >> 8 ends
            // in 0x82, which gives back 130.
            moon.pixels.push_back(Rgb8{static_cast<std::uint8_t>(value >> 16),
                                       static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value)});
        }
    }
    return moon;
}

}  // namespace crescent::icon
