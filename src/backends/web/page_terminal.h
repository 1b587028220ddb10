// The terminal the page shows for the text mode, as a desktop shows the one it was started
// from: 80 columns by 25 rows, written a byte at a time. The show keeps its own text cells
// (screen/text_window.h); what reaches a platform is the bytes it writes, and this is where
// the page, which has no terminal, turns them into rows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace crescent::web {

class PageTerminal {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    // Writes code page 437 characters at the cursor. CR returns to the row's start, LF moves
    // down a row, backspace moves back a column, tab to the next multiple of 8; the bell is
    // not shown. Past the last column the cursor wraps; past the last row the screen scrolls.
    void write(std::span<const std::uint8_t> bytes);

    // The 25 rows in UTF-8, each without its trailing blanks, joined by LF.
    std::string utf8() const;

private:
    void newLine();

    std::array<std::array<std::uint8_t, columns>, rows> cells_ = blank();
    int row_ = 0;
    int column_ = 0;

    static constexpr std::array<std::array<std::uint8_t, columns>, rows> blank() {
        std::array<std::array<std::uint8_t, columns>, rows> cells{};
        for (auto& line : cells) line.fill(' ');
        return cells;
    }
};

}  // namespace crescent::web
