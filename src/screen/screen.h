// The display state: mode, the 320x200 picture of palette indices, the palette, the text grid
// with its cursor and colours, and the drawing cursor and clip rectangle.
#pragma once

#include <array>
#include <cstdint>

#include "pacing/pacer.h"
#include "platform/platform.h"

namespace crescent {

using Palette = platform::PaletteColours;
using platform::pixelCount;
using platform::screenHeight;
using platform::screenWidth;

enum class ScreenMode : std::uint8_t { text = 0, graphics = 13 };

// A 32-bit palette value red + 256 x green + 65536 x blue, each 0..63; -1 leaves an entry.
using PackedColour = std::int32_t;

struct Point {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A point given in reals; drawing services turn it into pixels with `pixelCoordinate`.
struct RealPoint {
    float x = 0;
    float y = 0;
};

// The inclusive drawing rectangle: always the whole screen in this system.
struct ClipRect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = screenWidth - 1;
    std::int16_t bottom = screenHeight - 1;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

using GraphicsCursor = Point;

// 1-based row and column of the next character; column `columns` + 1 means the last cell of
// the row has just been written.
struct TextCursor {
    std::uint8_t row = 1;
    std::uint8_t column = 1;
    friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

// One cell of the text-mode screen.
struct TextCell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = 7;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

inline constexpr int maxTextColumns = 80;
inline constexpr int textRows = 25;

struct Screen {
    Screen(platform::Display& display, platform::Console& console, Pacer& pacer)
        : display(display), console(console), pacer(pacer) {}

    ScreenMode mode = ScreenMode::text;
    platform::PixelBytes pixels{};
    Palette palette{};
    std::uint8_t columns = maxTextColumns;
    std::uint8_t windowTop = 1;
    std::uint8_t windowBottom = 24;
    TextCursor textCursor{};
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    GraphicsCursor graphicsCursor{160, 100};
    ClipRect clipRect{};
    // The text-mode screen: rows of `columns` cells, 80 wide at most.
    std::array<TextCell, maxTextColumns * textRows> textCells{};
    // True when standard output is the console; set once at start-up.
    bool printToScreen = true;
    // Bytes written to redirected output since its last line end, for the fit rule.
    int outputColumn = 0;

    platform::Display& display;
    platform::Console& console;
    Pacer& pacer;

    std::uint8_t* row(int y) { return pixels.data() + y * screenWidth; }
    const std::uint8_t* row(int y) const { return pixels.data() + y * screenWidth; }
};

}  // namespace crescent
