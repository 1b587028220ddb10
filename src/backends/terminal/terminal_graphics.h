// What a terminal can draw besides its character cells, as it answers when asked, and where
// the picture goes in its pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace crescent::terminal {

// How the picture is drawn: half-block cells, or the whole picture in pixels, in sixel or in
// the kitty graphics protocol.
enum class Graphics : std::uint8_t { cells, sixel, kitty };

// A terminal's size in cells, and in pixels where it says (0 where it does not).
struct TerminalSize {
    int columns = 80;
    int rows = 24;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// The bytes asked and the answers read. Asked: the kitty protocol's query of a 1x1 image
// (answered, by a terminal that has the protocol, with `ESC _ G i=31;OK ESC \`), the text
// area's size in pixels (`ESC [ 14 t`, answered `ESC [ 4 ; height ; width t`) and the
// primary device attributes (`ESC [ c`, answered `ESC [ ? 62 ; ... c`, where a parameter 4
// means sixel). Every terminal answers the last, so its answer ends the asking: an OK of the
// kitty query before it means kitty; else a 4 among its parameters means sixel; else cells.
// Never guessed from TERM: a terminal multiplexer that answers for itself, say, has neither.
extern const char graphicsQuery[];

struct GraphicsAnswer {
    bool complete = false;  // the device attributes' answer came
    Graphics graphics = Graphics::cells;
    int pixelWidth = 0;  // from the size's answer, 0 if none
    int pixelHeight = 0;
};
GraphicsAnswer graphicsAnswerOf(std::span<const std::uint8_t> bytes);

// Asks the terminal on standard input and output, reading its answers for up to
// `timeoutMilliseconds`; no complete answer by then means cells. Whatever was read, keys
// typed meanwhile among the answers, is appended to `read` for the keyboard.
GraphicsAnswer askTerminal(int timeoutMilliseconds, std::vector<std::uint8_t>& read);

// Where the picture goes: scaled by whole numbers, `scaleX` across and `scaleY` down (the one
// nearest 1.2 times the other, for 4:3 on square pixels), as large as fits above the last
// row, centred on whole cells. `fits` is false when the terminal's pixels are unknown or
// even 320x200 does not fit; then the cells are drawn instead.
struct PixelLayout {
    bool fits = false;
    int scaleX = 1;
    int scaleY = 1;
    int left = 0;  // cells from the left and top, counted from 0
    int top = 0;
    int columns = 0;  // the cells the picture covers
    int rows = 0;
    friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};
PixelLayout pixelLayoutFor(const TerminalSize& size);

}  // namespace crescent::terminal
