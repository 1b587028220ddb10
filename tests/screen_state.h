// Every field of a Screen, to compare before and after a service.
#pragma once

#include <array>
#include <cstdint>

#include "screen/screen.h"

namespace crescent::testing {

struct ScreenState {
    explicit ScreenState(const Screen& s)
        : mode(s.mode),
          pixels(s.pixels),
          palette(s.palette),
          columns(s.columns),
          windowTop(s.windowTop),
          windowBottom(s.windowBottom),
          textCursor(s.textCursor),
          foreground(s.foreground),
          background(s.background),
          graphicsCursor(s.graphicsCursor),
          clip{s.clipRect.left, s.clipRect.top, s.clipRect.right, s.clipRect.bottom},
          textCells(s.textCells),
          printToScreen(s.printToScreen),
          outputColumn(s.outputColumn) {}
    bool operator==(const ScreenState&) const = default;

    // The state apart from what drawing may change: the pixels and the graphics cursor.
    ScreenState withoutDrawing() const {
        ScreenState rest = *this;
        rest.pixels = {};
        rest.graphicsCursor = {};
        return rest;
    }

    ScreenMode mode;
    platform::PixelBytes pixels;
    Palette palette;
    std::uint8_t columns, windowTop, windowBottom;
    TextCursor textCursor;
    std::uint8_t foreground, background;
    GraphicsCursor graphicsCursor;
    std::array<std::int16_t, 4> clip;
    std::array<TextCell, maxTextColumns * textRows> textCells;
    bool printToScreen;
    int outputColumn;
};

}  // namespace crescent::testing
